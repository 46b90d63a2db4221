// The simulated instrument on demand: queues, counters, reports, commands and faults,
// with no clock and no thread.

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <numeric>
#include <vector>

#include "devicelib/ConfigRecord.h"
#include "devicelib/HidPlatform.h"
#include "sim/SimInstrument.h"

namespace lr51 {
namespace {

using namespace std::chrono_literals;
using Bytes = std::vector<std::uint8_t>;

// A quiet light: no noise and no drift, so a stage's raw value is exact.
SimLight SteadyLight(double level) {
  SimLight light;
  light.lightLevel = level;
  light.noise = 0.0;
  light.driftAmplitude = 0.0;
  return light;
}

struct Read {
  ReadStatus status = ReadStatus::kError;
  Bytes bytes;
};

Read ReadOne(const DeviceHandle& handle, std::size_t length = 65,
             std::chrono::milliseconds wait = 0ms) {
  std::array<std::uint8_t, 65> buffer{};
  const ReadResult r = handle->Read(std::span(buffer).first(length), wait);
  return {r.status, Bytes(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(r.bytes))};
}

int Write(const DeviceHandle& handle, const Bytes& bytes) { return handle->Write(bytes); }

Bytes Command(std::uint8_t number, std::uint8_t argument) {
  Bytes command(65, 0);
  command[1] = number;
  command[2] = argument;
  return command;
}

std::uint16_t Value(const Bytes& report) {
  return static_cast<std::uint16_t>(report[1] | (report[2] << 8));
}

class InstrumentTest : public ::testing::Test {
 protected:
  SimInstrument instrument;
  DeviceHandle measurement =
      instrument.OpenInterface(SimInterface::kMeasurement, OpenMode::kWorking);
  DeviceHandle parameter = instrument.OpenInterface(SimInterface::kParameter, OpenMode::kWorking);
};

// The operating system keeps 63 reports for a reader that falls behind and drops the
// newest beyond that; the oldest are read first.
TEST_F(InstrumentTest, QueueHoldsSixtyThreeAndDropsTheNewest) {
  std::vector<std::uint16_t> values(70);
  std::iota(values.begin(), values.end(), std::uint16_t{100});
  instrument.EmitValues(values);
  EXPECT_EQ(instrument.Queued(SimInterface::kMeasurement), kSimQueueDepth);

  for (std::uint16_t expected = 100; expected < 163; ++expected) {
    const Read r = ReadOne(measurement, 7);
    ASSERT_EQ(r.status, ReadStatus::kOk);
    ASSERT_EQ(Value(r.bytes), expected);
  }
  EXPECT_EQ(ReadOne(measurement, 7).status, ReadStatus::kTimeout);

  const SimCounters c = instrument.Counters();
  EXPECT_EQ(c.produced, 70u);
  EXPECT_EQ(c.delivered, 63u);
  EXPECT_EQ(c.dropped, 7u);
  EXPECT_EQ(c.minValue, 100);
  EXPECT_EQ(c.maxValue, 162);
  // Those were taken without waiting, as a reader drops what waits; a read that waits
  // is counted as delivered alone.
  EXPECT_EQ(c.deliveredWithoutWait, 63u);
  instrument.Emit(1);
  ASSERT_EQ(ReadOne(measurement, 7, 1000ms).status, ReadStatus::kOk);
  EXPECT_EQ(instrument.Counters().delivered, 64u);
  EXPECT_EQ(instrument.Counters().deliveredWithoutWait, 63u);
}

// Every reader has a queue of its own; a report sent while nobody reads reaches nobody.
TEST_F(InstrumentTest, EveryReaderHasItsOwnQueue) {
  DeviceHandle second = instrument.OpenInterface(SimInterface::kMeasurement, OpenMode::kWorking);
  const DeviceHandle probe = instrument.OpenInterface(SimInterface::kMeasurement, OpenMode::kProbe);
  instrument.Emit(5);
  EXPECT_EQ(instrument.Queued(SimInterface::kMeasurement), 10u);
  EXPECT_EQ(instrument.OpenInterfaces(SimInterface::kMeasurement), 3);
  EXPECT_EQ(ReadOne(probe, 7).status, ReadStatus::kError);  // a probe only answers queries
  second.reset();
  EXPECT_EQ(instrument.Queued(SimInterface::kMeasurement), 5u);

  measurement.reset();
  instrument.Emit(3);
  EXPECT_EQ(instrument.Queued(SimInterface::kMeasurement), 0u);
  EXPECT_EQ(instrument.Counters().produced, 8u);
  EXPECT_EQ(instrument.Counters().dropped, 0u);
}

// 00 k makes stage k active: reports sent after it carry 0x04 << k and a raw value
// scaled by 10^k, held at 65535; reports already queued keep what they were sent with.
TEST_F(InstrumentTest, StageScalesTheValueAndNamesItsCode) {
  instrument.SetLight(SteadyLight(20.0));
  const struct {
    std::uint8_t stage;
    std::uint16_t value;
    std::uint8_t code;
  } rows[] = {{0, 20, 0x04},    {1, 200, 0x08},   {2, 2000, 0x10},
              {3, 20000, 0x20}, {4, 65535, 0x40}, {5, 65535, 0x80}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.stage);
    instrument.Emit(1);  // sent before the switch
    ASSERT_EQ(Write(measurement, {0x00, row.stage}), 2);
    instrument.Emit(1);
    const Read before = ReadOne(measurement, 7);
    const Read after = ReadOne(measurement, 7);
    ASSERT_EQ(after.bytes.size(), 7u);
    EXPECT_EQ(before.bytes[5], row.stage == 0 ? 0x04 : row.code >> 1);
    EXPECT_EQ(after.bytes,
              (Bytes{0x00, static_cast<std::uint8_t>(row.value & 0xFF),
                     static_cast<std::uint8_t>(row.value >> 8), 0x00, 0x00, row.code, 0x00}));
  }
  // There is no stage 6: the instrument keeps the one it has.
  EXPECT_EQ(Write(measurement, {0x00, 0x06}), 2);
  EXPECT_EQ(instrument.ActiveStage(), 5);
}

// Noise and drift move the value, but the same seed gives the same run.
TEST(InstrumentModelTest, NoiseAndDriftRepeatWithTheSeed) {
  SimLight light;
  light.lightLevel = 2000.0;
  light.driftPeriod = std::chrono::seconds(1);
  std::vector<std::uint16_t> runs[2];
  for (auto& run : runs) {
    SimInstrument instrument;
    instrument.SetLight(light);
    const DeviceHandle h = instrument.OpenInterface(SimInterface::kMeasurement, OpenMode::kWorking);
    for (int i = 0; i < 20; ++i) {  // one whole drift period at 1000 reports a second
      instrument.Emit(50);
      for (int j = 0; j < 50; ++j) run.push_back(Value(ReadOne(h, 7).bytes));
    }
    const SimCounters c = instrument.Counters();
    EXPECT_LT(c.minValue, 1960);  // the drift of 2 % reaches both sides of the level
    EXPECT_GT(c.maxValue, 2040);
    EXPECT_GT(c.minValue, 1800);
    EXPECT_LT(c.maxValue, 2200);
  }
  EXPECT_EQ(runs[0], runs[1]);
}

TEST_F(InstrumentTest, AnswersTheConfigurationCommand) {
  ASSERT_EQ(Write(parameter, Command(0x00, 0x00)), 65);
  const Read answer = ReadOne(parameter);
  ASSERT_EQ(answer.status, ReadStatus::kOk);
  ASSERT_EQ(answer.bytes.size(), 65u);
  EXPECT_EQ(Bytes(answer.bytes.begin() + 25, answer.bytes.begin() + 29),
            (Bytes{0x17, 0x53, 0x25, 0x51}));
  const ConfigRecord config =
      DecodeConfig(std::span<const std::uint8_t, 65>(answer.bytes.data(), 65));
  EXPECT_EQ(config.serialNumber, 0x0001A2B3u);  // the number of the serial string
  EXPECT_EQ(config.eraseCount, 12);
  EXPECT_EQ(config.eraseParameter, 3);
  EXPECT_EQ(config.productionDate, 1640347500);
  EXPECT_EQ(config.stageCode, (std::array<std::uint16_t, 6>{0x04, 0x08, 0x10, 0x20, 0x40, 0x80}));
  EXPECT_EQ(instrument.Counters().answersDelivered, 1u);

  // A test sets the answer byte for byte.
  SimConfigAnswer raw{};
  raw[13] = 0x78;
  raw[14] = 0x56;
  raw[15] = 0x34;
  raw[16] = 0x12;
  instrument.SetConfigAnswer(raw);
  Write(parameter, Command(0x00, 0x00));
  EXPECT_EQ(ReadOne(parameter).bytes, Bytes(raw.begin(), raw.end()));
}

// 00 02 k stores the start-up stage (low 3 bits) when the status is 0; byte 2 of the
// answer is the status either way.
TEST_F(InstrumentTest, AnswersTheStartupStageCommandWithItsStatus) {
  const struct {
    std::uint8_t status;
    std::uint8_t argument;
    int stored;
  } rows[] = {{0, 5, 5}, {0, 0x0B, 3}, {1, 4, 3}, {0xFF, 2, 3}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.status);
    instrument.SetStartupStatus(row.status);
    ASSERT_EQ(Write(parameter, Command(0x02, row.argument)), 65);
    const Read answer = ReadOne(parameter);
    ASSERT_EQ(answer.bytes.size(), 65u);
    EXPECT_EQ(answer.bytes[2], row.status);
    EXPECT_EQ(instrument.StartupStage(), row.stored);
  }
  // An unknown command is kept but not answered.
  Write(parameter, Command(0x07, 0x00));
  EXPECT_EQ(ReadOne(parameter).status, ReadStatus::kTimeout);
}

// What reached the instrument, in order across both interfaces.
TEST_F(InstrumentTest, RecordsEveryWrittenReportInOrder) {
  Write(measurement, {0x00, 0x03});
  Write(parameter, Command(0x02, 0x05));
  Write(measurement, {0x00, 0x01});
  const std::vector<SimWrittenReport> expected = {{SimInterface::kMeasurement, {0x00, 0x03}},
                                                  {SimInterface::kParameter, Command(0x02, 0x05)},
                                                  {SimInterface::kMeasurement, {0x00, 0x01}}};
  EXPECT_EQ(instrument.Written(), expected);
  EXPECT_EQ(instrument.WrittenTo(SimInterface::kParameter),
            std::vector<Bytes>{Command(0x02, 0x05)});
  instrument.ClearWritten();
  EXPECT_TRUE(instrument.Written().empty());
}

TEST_F(InstrumentTest, WriteFaults) {
  instrument.SetRefuseWrites(true);
  EXPECT_EQ(Write(measurement, {0x00, 0x02}), -1);
  EXPECT_EQ(Write(parameter, Command(0x00, 0x00)), -1);
  EXPECT_TRUE(instrument.Written().empty());
  EXPECT_EQ(instrument.ActiveStage(), 0);

  // A write cut short reaches the instrument in part and means nothing to it.
  instrument.SetRefuseWrites(false);
  instrument.SetWriteLimit(64);
  EXPECT_EQ(Write(parameter, Command(0x00, 0x00)), 64);
  EXPECT_EQ(instrument.WrittenTo(SimInterface::kParameter), std::vector<Bytes>{Bytes(64, 0)});
  EXPECT_EQ(ReadOne(parameter).status, ReadStatus::kTimeout);
}

TEST_F(InstrumentTest, ShortReportsAndRawReports) {
  // A report too short to carry a value is delivered but leaves minimum and maximum alone.
  instrument.EmitRaw(Bytes{0x00, 0x05});
  EXPECT_EQ(ReadOne(measurement, 7).bytes, (Bytes{0x00, 0x05}));
  instrument.SetLight(SteadyLight(5000.0));
  instrument.SetReportLength(6);
  instrument.Emit(1);
  EXPECT_EQ(ReadOne(measurement, 7).bytes.size(), 6u);
  instrument.EmitRaw(Bytes{0x00, 0x34, 0x12, 0x00, 0x00, 0x10, 0x00});
  EXPECT_EQ(ReadOne(measurement, 7).bytes, (Bytes{0x00, 0x34, 0x12, 0x00, 0x00, 0x10, 0x00}));
  // A reader's buffer shorter than the report gets the front of it.
  instrument.EmitRaw(Bytes{0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06});
  EXPECT_EQ(ReadOne(measurement, 3).bytes, (Bytes{0x00, 0x01, 0x02}));
  const SimCounters c = instrument.Counters();
  EXPECT_EQ(c.delivered, 4u);
  EXPECT_EQ(c.minValue, 0x0201);
  EXPECT_EQ(c.maxValue, 0x1388);
}

// No answer: nothing is sent and commands go unanswered; on demand the read reports its
// timeout at once, leaving no read behind, so the next report goes to the next read.
TEST_F(InstrumentTest, NoAnswerTimesOutAndLeavesNothingOutstanding) {
  instrument.EmitValues(std::vector<std::uint16_t>{7});
  instrument.SetNoAnswer(true);
  instrument.Emit(3);
  Write(parameter, Command(0x00, 0x00));
  EXPECT_EQ(Value(ReadOne(measurement, 7, 1000ms).bytes), 7);  // queued before the fault
  EXPECT_EQ(ReadOne(measurement, 7, 1000ms).status, ReadStatus::kTimeout);
  EXPECT_EQ(ReadOne(parameter, 65, 1000ms).status, ReadStatus::kTimeout);
  EXPECT_EQ(instrument.ReadsInFlight(), 0);

  instrument.SetNoAnswer(false);
  instrument.EmitValues(std::vector<std::uint16_t>{9});
  EXPECT_EQ(Value(ReadOne(measurement, 7).bytes), 9);
  EXPECT_EQ(instrument.Counters().produced, 2u);
}

// A counted silence: that many reads of an empty queue fail at once (with a bound they
// would sit out), what is queued still comes first, and afterwards reads wait again.
TEST_F(InstrumentTest, CountedNoAnswerFailsThatManyReadsOfAnEmptyQueue) {
  const auto failsAtOnce = [&] {
    const auto start = std::chrono::steady_clock::now();
    return ReadOne(measurement, 7, 10s).status == ReadStatus::kTimeout &&
           std::chrono::steady_clock::now() - start < 5s;
  };
  instrument.EmitValues(std::vector<std::uint16_t>{7});
  instrument.SetNoAnswerReads(2);
  EXPECT_EQ(Value(ReadOne(measurement, 7).bytes), 7);
  EXPECT_TRUE(failsAtOnce());
  instrument.EmitValues(std::vector<std::uint16_t>{8});
  EXPECT_EQ(Value(ReadOne(measurement, 7).bytes), 8);
  EXPECT_TRUE(failsAtOnce());

  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(ReadOne(measurement, 7, 30ms).status, ReadStatus::kTimeout);
  EXPECT_GE(std::chrono::steady_clock::now() - start, 30ms);
  instrument.EmitValues(std::vector<std::uint16_t>{9});
  EXPECT_EQ(Value(ReadOne(measurement, 7).bytes), 9);
  EXPECT_EQ(instrument.Counters().delivered, 3u);
  EXPECT_EQ(instrument.ReadsInFlight(), 0);
}

TEST(InstrumentOpenTest, OpenFaultsRefuseTheirModes) {
  const struct {
    SimOpenFault fault;
    bool probe, noAccess, working;
  } rows[] = {{SimOpenFault::kNone, true, true, true},
              {SimOpenFault::kProbeFails, false, true, true},
              {SimOpenFault::kAllProbesFail, false, false, true},
              {SimOpenFault::kWorkingOpenFails, true, true, false}};
  for (const auto& row : rows) {
    SimInstrument instrument;
    instrument.SetOpenFault(SimInterface::kParameter, row.fault);
    EXPECT_EQ(!!instrument.OpenInterface(SimInterface::kParameter, OpenMode::kProbe), row.probe);
    EXPECT_EQ(!!instrument.OpenInterface(SimInterface::kParameter, OpenMode::kProbeNoAccess),
              row.noAccess);
    EXPECT_EQ(!!instrument.OpenInterface(SimInterface::kParameter, OpenMode::kWorking),
              row.working);
    EXPECT_TRUE(instrument.OpenInterface(SimInterface::kMeasurement, OpenMode::kWorking));
    EXPECT_EQ(instrument.OpenInterfaces(), 0);  // every handle above was let go at once
  }
}

TEST(InstrumentOpenTest, HandlesAnswerTheirQueries) {
  SimInstrument instrument(u"00C0FFEE");
  instrument.SetVersionNumber(0x0215);
  const struct {
    SimInterface interface;
    const char16_t* product;
  } rows[] = {{SimInterface::kMeasurement, u"Photometer"},
              {SimInterface::kParameter, u"LR51 Parameters"}};
  for (const auto& row : rows) {
    const DeviceHandle probe = instrument.OpenInterface(row.interface, OpenMode::kProbeNoAccess);
    HidAttributes attributes;
    ASSERT_TRUE(probe->GetAttributes(attributes));
    EXPECT_EQ(attributes.vendorId, 0x07C0);
    EXPECT_EQ(attributes.productId, 0x1185);
    EXPECT_EQ(attributes.versionNumber, 0x0215);
    std::u16string product, serial;
    EXPECT_TRUE(probe->GetProductString(product));
    EXPECT_TRUE(probe->GetSerialString(serial));
    EXPECT_EQ(product, row.product);
    EXPECT_EQ(serial, u"00C0FFEE");
  }
  EXPECT_EQ(DecodeConfig(instrument.ConfigAnswer()).serialNumber, 0x00C0FFEEu);
}

}  // namespace
}  // namespace lr51
