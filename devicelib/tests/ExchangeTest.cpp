// Several programs on one instrument: every open parameter interface receives the answer
// to every command, so an exchange holds the instrument's lock and drops what is waiting
// before it writes. Two tables on one simulated instrument stand for two programs: each
// has its own open interfaces and gets its own copy of every answer.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <thread>

#include "devicelib/DeviceTable.h"
#include "devicelib/InstrumentLock.h"
#include "devicelib/ParameterChannel.h"
#include "devicelib/ResultCodes.h"
#include "devicelib/RuntimeFolder.h"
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
    const InstrumentLock other = InstrumentLock::Take(kSerial, 0ms);
    ASSERT_TRUE(other.Held());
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
  EXPECT_FALSE(InstrumentLock::Take(kSerial, 0ms).Held());
  exchange.join();
  EXPECT_EQ(result, kAnswerIncomplete);
  EXPECT_TRUE(InstrumentLock::Take(kSerial, 0ms).Held());
}

// A program that dies in the middle of an exchange must not lock the others out.
TEST(InstrumentLockTest, IsLetGoWhenItsHolderIsKilled) {
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    const InstrumentLock held = InstrumentLock::Take(kSerial, 0ms);
    const char c = held.Held() ? 'y' : 'n';
    [[maybe_unused]] const ssize_t n = write(ready[1], &c, 1);
    for (;;) pause();
  }
  close(ready[1]);
  char c = 0;
  ASSERT_EQ(read(ready[0], &c, 1), 1);
  close(ready[0]);
  EXPECT_EQ(c, 'y') << "the child could not take the lock";
  EXPECT_FALSE(InstrumentLock::Take(kSerial, 50ms).Held());
  // Another instrument's lock is another file.
  EXPECT_TRUE(InstrumentLock::Take(u"0001A2B4", 0ms).Held());

  ASSERT_EQ(kill(child, SIGKILL), 0);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(InstrumentLock::Take(kSerial, 0ms).Held());
}

// Two programs that each exchange without a pause between their exchanges: the one that
// has just let go must not have the lock back ahead of the one waiting for it. It did,
// time after time (a waiter asks again only now and then), and the waiter's exchange
// failed as not written although the instrument was there.
TEST(InstrumentLockTest, OneThatWaitsHasItBeforeItsLastHolderHasItAgain) {
  constexpr int kTakes = 40;
  constexpr auto kHeld = 10ms;  // an exchange on a slow instrument or a loaded machine
  std::atomic<steady_clock::duration::rep> longest{0};
  std::atomic<int> failed{0};
  const auto program = [&] {
    for (int i = 0; i < kTakes; ++i) {
      const auto asked = steady_clock::now();
      const InstrumentLock held = InstrumentLock::Take(kSerial, 1000ms);
      const auto waited = (steady_clock::now() - asked).count();
      for (auto seen = longest.load();
           waited > seen && !longest.compare_exchange_weak(seen, waited);) {
      }
      if (!held.Held()) {
        ++failed;
        continue;
      }
      std::this_thread::sleep_for(kHeld);
    }
  };
  std::thread first(program);
  std::thread second(program);
  first.join();
  second.join();
  EXPECT_EQ(failed, 0);
  // One turn is one other holder's 10 ms; a waiter passed over waits many of them.
  EXPECT_LT(steady_clock::duration(longest.load()), 150ms)
      << std::chrono::duration_cast<std::chrono::milliseconds>(
             steady_clock::duration(longest.load()))
             .count()
      << " ms the longest wait";
}

// A program stopped while it waits for its turn holds nobody out for longer than half of
// each wait.
TEST(InstrumentLockTest, AWaiterThatStopsHoldsNobodyOut) {
  ASSERT_TRUE(InstrumentLock::Take(kSerial, 0ms).Held());  // the folder is made
  const std::string turnPath = InstrumentLockTurnPath(kSerial);
  const int turn = open(turnPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  ASSERT_GE(turn, 0) << turnPath;
  ASSERT_EQ(flock(turn, LOCK_EX | LOCK_NB), 0);
  const auto began = steady_clock::now();
  EXPECT_TRUE(InstrumentLock::Take(kSerial, 200ms).Held());
  EXPECT_GE(steady_clock::now() - began, 100ms);
  close(turn);
}

TEST(InstrumentLockTest, TheFileIsNamedAfterTheSerialInTheRuntimeFolder) {
  const std::string folder = RuntimeFolder() + "/";
  EXPECT_EQ(InstrumentLockPath(u"0001A2B3"), folder + "instrument-0001A2B3.lock");
  EXPECT_EQ(InstrumentLockPath(u"../x y"), folder + "instrument-_002E_002E_002Fx_0020y.lock");
  EXPECT_EQ(InstrumentLockPath(u""), folder + "instrument-.lock");
  EXPECT_EQ(InstrumentLockTurnPath(u"0001A2B3"), folder + "instrument-0001A2B3.turn");
}

}  // namespace
}  // namespace lr51
