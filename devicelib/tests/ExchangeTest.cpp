// Several programs on one instrument: every open parameter interface receives the answer
// to every command, so an exchange holds the instrument's lock and drops what is waiting
// before it writes. Two tables on one simulated instrument stand for two programs: each
// has its own open interfaces and gets its own copy of every answer, and both hold the
// lock the in-process platform hands out (the file lock that programs share across
// processes has its own tests in devicelib/system/tests/).

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <thread>

#include "devicelib/DeviceTable.h"
#include "devicelib/ParameterChannel.h"
#include "devicelib/ResultCodes.h"
#include "sim/SimPlatform.h"

namespace lr51 {
namespace {

using namespace std::chrono_literals;
using std::chrono::steady_clock;

constexpr char16_t kSerial[] = u"0001A2B3";
constexpr std::uint32_t kSerialNumber = 0x0001A2B3;

// One instrument that refuses the start-up stage command, and two programs on it.
class ExchangeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    instrument.SetStartupStatus(1);
    ASSERT_EQ(FindDevices(platform, first), 1);
    ASSERT_EQ(FindDevices(platform, second), 1);
  }

  SimPlatform platform;
  SimInstrument& instrument = platform.AddInstrument(kSerial);
  DeviceTable first;
  DeviceTable second;
};

// The fault this catches: an answer to another program's command read as one's own. A
// configuration that is a status answer has serial number 0; a refusal read from a
// configuration answer (byte 2 is 0 there) says "accepted".
TEST_F(ExchangeTest, ConcurrentExchangesNeverCrossAndARefusalIsAlwaysARefusal) {
  constexpr int kExchanges = 1000;
  std::atomic<bool> go{false};
  int configsFailed = 0, configsCrossed = 0, accepted = 0;
  std::thread reader([&] {
    while (!go) std::this_thread::yield();
    for (int i = 0; i < kExchanges; ++i) {
      first.config = ConfigRecord{};
      if (ReadConfig(first) != static_cast<int>(kParameterReportLength)) {
        ++configsFailed;
      } else if (first.config.serialNumber != kSerialNumber) {
        ++configsCrossed;
      }
    }
  });
  std::thread setter([&] {
    while (!go) std::this_thread::yield();
    for (int i = 0; i < kExchanges; ++i) accepted += SetStartupAmplification(second, 3);
  });
  go = true;
  reader.join();
  setter.join();

  EXPECT_EQ(configsCrossed, 0) << "configurations read from another's answer, of " << kExchanges;
  EXPECT_EQ(accepted, 0) << "refusals reported as accepted, of " << kExchanges;
  EXPECT_EQ(configsFailed, 0) << "configuration requests that failed, of " << kExchanges;
  EXPECT_EQ(instrument.StartupStage(), 0);
}

TEST_F(ExchangeTest, AnAnswerWaitingForAnotherProgramIsDroppedBeforeTheCommand) {
  // The second program's refusal reaches the first program's interface too, and waits
  // there unread.
  EXPECT_FALSE(SetStartupAmplification(second, 3));
  ASSERT_EQ(ReadConfig(first), static_cast<int>(kParameterReportLength));
  EXPECT_EQ(first.config.serialNumber, kSerialNumber);
  // And the first program's configuration answer waits at the second's: still a refusal.
  EXPECT_FALSE(SetStartupAmplification(second, 3));
}

// Another holder that does not let go within the wait of a read: the exchange fails as a
// command that could not be written, after that wait and without writing anything.
TEST_F(ExchangeTest, ALockThatCannotBeHadIsACommandNotWritten) {
  ASSERT_EQ(ReadConfig(first), static_cast<int>(kParameterReportLength));
  const ConfigRecord before = first.config;
  instrument.SetStartupStatus(0);
  {
    const auto other = platform.ExchangeLockOf(kSerial)->Take(0ms);
    ASSERT_TRUE(other);
    const auto start = steady_clock::now();
    EXPECT_EQ(ReadConfig(first), kWriteFailed);
    EXPECT_FALSE(SetStartupAmplification(first, 3));
    const auto took = steady_clock::now() - start;
    EXPECT_GE(took, 2 * 1000ms - 50ms);
    EXPECT_LT(took, 2 * 1000ms + 1500ms);
    EXPECT_EQ(first.config, before);
    EXPECT_EQ(instrument.WrittenTo(SimInterface::kParameter).size(), 1u);  // the first request
  }
  // Let go, the next exchange goes through at once.
  EXPECT_TRUE(SetStartupAmplification(first, 3));
  EXPECT_EQ(instrument.StartupStage(), 3);
}

// The lock covers the wait for the answer too: another program that wrote its command
// while this one waits would have its answer read as this one's.
TEST_F(ExchangeTest, TheLockIsHeldUntilTheAnswerHasBeenRead) {
  // A paced instrument that has stopped answering: the read waits its whole bound.
  instrument.SetPacing(SimPacing::kPaced);
  instrument.SetNoAnswer(true);
  std::atomic<int> result{0};
  std::thread exchange([&] { result = ReadConfig(first); });
  const auto deadline = steady_clock::now() + 5s;
  while (
      (instrument.WrittenTo(SimInterface::kParameter).empty() || instrument.ReadsInFlight() == 0) &&
      steady_clock::now() < deadline) {
    std::this_thread::yield();
  }
  EXPECT_EQ(instrument.ReadsInFlight(), 1) << "the exchange never waited for its answer";
  EXPECT_FALSE(platform.ExchangeLockOf(kSerial)->Take(0ms));
  exchange.join();
  EXPECT_EQ(result, kAnswerIncomplete);
  EXPECT_TRUE(platform.ExchangeLockOf(kSerial)->Take(0ms));
}

}  // namespace
}  // namespace lr51
