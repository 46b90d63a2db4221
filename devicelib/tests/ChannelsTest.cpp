// The measurement and parameter channels against one simulated instrument.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "devicelib/DeviceTable.h"
#include "devicelib/MeasurementChannel.h"
#include "devicelib/ParameterChannel.h"
#include "devicelib/ResultCodes.h"
#include "devicelib/Transport.h"
#include "sim/SimExchangeLock.h"
#include "sim/SimPlatform.h"

namespace lr51 {
namespace {

using Bytes = std::vector<std::uint8_t>;

class ChannelsTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(FindDevices(platform, table), 1); }

  // A good read first, so that a failed one visibly clears the fields.
  void ReadGoodReport() {
    const std::uint16_t value = 0x4321;
    instrument.EmitValues({&value, 1});
    ASSERT_EQ(ReadMeasurement(table), 7);
    ASSERT_EQ(table.lastValue, 0x4321);
  }

  SimPlatform platform;
  SimInstrument& instrument = platform.AddInstrument(u"0001A2B3");
  DeviceTable table;
};

// ---- measurement channel -------------------------------------------------------------

TEST_F(ChannelsTest, ReadMeasurementKeepsValueAndCodeOfTheReport) {
  const struct {
    Bytes report;
    std::uint16_t value;
    std::uint8_t code;
  } rows[] = {
      {{0x00, 0x34, 0x12, 0x00, 0x00, 0x10, 0x00}, 0x1234, 0x10},
      {{0x00, 0xFF, 0xFF, 0x00, 0x00, 0x80, 0x00}, 65535, 0x80},
      {{0x00, 0x00, 0x00, 0x00, 0x00, 0x04, 0x00}, 0, 0x04},
  };
  for (const auto& row : rows) {
    instrument.EmitRaw(row.report);
    EXPECT_EQ(ReadMeasurement(table), 7);
    EXPECT_EQ(table.lastValue, row.value);
    EXPECT_EQ(table.lastAmplification, row.code);
  }
}

TEST_F(ChannelsTest, ShortReportCountsAsReadingOfZero) {
  ReadGoodReport();
  instrument.EmitRaw(Bytes{0x00, 0x34, 0x12, 0x00, 0x00, 0x10});
  EXPECT_EQ(ReadMeasurement(table), 6);
  EXPECT_EQ(table.lastValue, 0);
  EXPECT_EQ(table.lastAmplification, 0);

  ReadGoodReport();
  instrument.SetReportLength(6);
  instrument.Emit(1);
  EXPECT_EQ(ReadMeasurement(table), 6);
  EXPECT_EQ(table.lastValue, 0);
  EXPECT_EQ(table.lastAmplification, 0);
}

// The instrument does not answer: the read gives up with -8 and leaves nothing
// outstanding, so the next report goes to the next read and not to a lost one.
TEST_F(ChannelsTest, ReadWithoutAnswerTimesOutAndLeavesNothingOutstanding) {
  ReadGoodReport();
  instrument.SetNoAnswer(true);
  instrument.Emit(1);
  EXPECT_EQ(ReadMeasurement(table), kReadTimeout);
  EXPECT_EQ(table.lastValue, 0);
  EXPECT_EQ(table.lastAmplification, 0);
  EXPECT_EQ(instrument.ReadsInFlight(), 0);

  instrument.SetNoAnswer(false);
  const std::uint16_t value = 777;
  instrument.EmitValues({&value, 1});
  EXPECT_EQ(ReadMeasurement(table), 7);
  EXPECT_EQ(table.lastValue, 777);
  EXPECT_EQ(instrument.Queued(SimInterface::kMeasurement), 0u);
}

TEST_F(ChannelsTest, UnpluggedInstrumentReadsEndOfFileAndFailsWrites) {
  ReadGoodReport();
  platform.Unplug(instrument);
  EXPECT_EQ(ReadMeasurement(table), kEndOfFile);
  EXPECT_EQ(table.lastValue, 0);
  EXPECT_EQ(SetAmplification(table.entries[0].measurementHandle, 1), kWriteFailed);
  EXPECT_EQ(ReadConfig(table), kWriteFailed);
}

TEST_F(ChannelsTest, SetAmplificationWritesReportIdAndStage) {
  EXPECT_EQ(SetAmplification(table.entries[0].measurementHandle, 3), 2);
  EXPECT_EQ(instrument.Written(),
            (std::vector<SimWrittenReport>{{SimInterface::kMeasurement, {0x00, 0x03}}}));
  EXPECT_EQ(instrument.ActiveStage(), 3);

  instrument.SetRefuseWrites(true);
  EXPECT_EQ(SetAmplification(table.entries[0].measurementHandle, 1), kWriteFailed);
  EXPECT_EQ(SetAmplification(DeviceHandle{}, 1), kInvalidHandle);
  EXPECT_EQ(instrument.Written().size(), 1u);
}

// ---- parameter channel -------------------------------------------------------------

TEST_F(ChannelsTest, ReadConfigSendsZeroCommandAndDecodesTheAnswer) {
  SimConfigAnswer answer = SimInstrument::DefaultConfigAnswer(0x12345678);
  answer[25] = 0x17, answer[26] = 0x53, answer[27] = 0x25, answer[28] = 0x51;
  instrument.SetConfigAnswer(answer);

  EXPECT_EQ(ReadConfig(table), 65);
  EXPECT_EQ(instrument.WrittenTo(SimInterface::kParameter), (std::vector<Bytes>{Bytes(65, 0x00)}));
  EXPECT_EQ(table.config, DecodeConfig(answer));
  EXPECT_EQ(table.config.serialNumber, 0x12345678u);
  EXPECT_EQ(table.config.photodiode, 0x17532551u);
}

// Each failure keeps the record read before: a partial command or a missing answer
// never leaves a half-decoded configuration behind.
TEST(ReadConfigTest, FailuresLeaveConfigUnchanged) {
  enum Fault { kNoHandle, kNoLock, kRefusedWrite, kShortWrite, kNoAnswer };
  const struct {
    const char* name;
    Fault fault;
    int result;
  } rows[] = {
      {"invalid handle", kNoHandle, kWriteFailed},
      {"no exchange lock from the platform", kNoLock, kWriteFailed},
      {"refused write", kRefusedWrite, kWriteFailed},
      {"command written in part", kShortWrite, kWriteFailed},
      {"no answer", kNoAnswer, kAnswerIncomplete},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    SimPlatform platform;
    SimInstrument& instrument = platform.AddInstrument(u"0001A2B3");
    DeviceTable table;
    ASSERT_EQ(FindDevices(platform, table), 1);
    ASSERT_EQ(ReadConfig(table), 65);
    const ConfigRecord before = table.config;

    instrument.SetConfigAnswer(SimInstrument::DefaultConfigAnswer(0x99999999));
    switch (row.fault) {
      case kNoHandle:
        table.entries[0].parameterHandle.reset();
        break;
      case kNoLock:
        table.entries[0].exchangeLock.reset();
        break;
      case kRefusedWrite:
        instrument.SetRefuseWrites(true);
        break;
      case kShortWrite:
        instrument.SetWriteLimit(64);
        break;
      case kNoAnswer:
        instrument.SetNoAnswer(true);
        break;
    }
    EXPECT_EQ(ReadConfig(table), row.result);
    EXPECT_EQ(table.config, before);
  }
}

// An answer that arrives short (here 64 of 65 bytes) is no configuration.
TEST(ReadConfigTest, AnswerOfFewerThan65BytesLeavesConfigUnchanged) {
  struct ShortAnswer : HidDevice {
    bool GetAttributes(HidAttributes&) override { return false; }
    bool GetProductString(std::u16string&) override { return false; }
    bool GetSerialString(std::u16string&) override { return false; }
    ReadResult Read(std::span<std::uint8_t> buffer, std::chrono::milliseconds) override {
      std::fill(buffer.begin(), buffer.end(), 0xAB);
      return {ReadStatus::kOk, 64};
    }
    int Write(std::span<const std::uint8_t> report) override {
      return static_cast<int>(report.size());
    }
  };
  DeviceTable table;
  table.entries[0].parameterHandle = std::make_shared<ShortAnswer>();
  table.entries[0].exchangeLock = std::make_shared<SimExchangeLock>();
  table.config.serialNumber = 0x1234;
  const ConfigRecord before = table.config;
  EXPECT_EQ(ReadConfig(table), kAnswerIncomplete);
  EXPECT_EQ(table.config, before);
}

TEST_F(ChannelsTest, SetStartupAmplificationSendsCommandAndFollowsTheStatus) {
  Bytes command(65, 0x00);
  command[1] = 0x02;
  command[2] = 0x05;

  EXPECT_TRUE(SetStartupAmplification(table, 5));
  EXPECT_EQ(instrument.WrittenTo(SimInterface::kParameter), (std::vector<Bytes>{command}));
  EXPECT_EQ(instrument.StartupStage(), 5);

  instrument.SetStartupStatus(1);
  EXPECT_FALSE(SetStartupAmplification(table, 2));
  EXPECT_EQ(instrument.StartupStage(), 5);
}

TEST_F(ChannelsTest, SetStartupAmplificationFailuresAreRefusals) {
  instrument.SetNoAnswer(true);
  EXPECT_FALSE(SetStartupAmplification(table, 1));
  instrument.SetNoAnswer(false);

  instrument.SetWriteLimit(10);
  EXPECT_FALSE(SetStartupAmplification(table, 1));
  instrument.SetWriteLimit(std::nullopt);

  instrument.SetRefuseWrites(true);
  EXPECT_FALSE(SetStartupAmplification(table, 1));
  instrument.SetRefuseWrites(false);

  table.entries[0].parameterHandle.reset();
  EXPECT_FALSE(SetStartupAmplification(table, 1));
  EXPECT_EQ(instrument.StartupStage(), 0);
}

}  // namespace
}  // namespace lr51
