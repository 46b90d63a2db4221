// The instruments' file lock (InstrumentLock), which the hidapi and virtual-bus platforms
// hand out as every instrument's exchange lock: held across threads and processes, let go
// with its holder, taken in turn, named after the serial in the runtime folder.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "devicelib/system/InstrumentLock.h"
#include "devicelib/system/RuntimeFolder.h"

namespace lr51 {
namespace {

using namespace std::chrono_literals;
using std::chrono::steady_clock;

constexpr char16_t kSerial[] = u"0001A2B3";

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

// Why the lock cannot be had, in words: lr51 tells it as the reason an exchange was not
// made. The folder's own reason where the folder is not fit for it.
TEST(InstrumentLockTest, TheProblemNamesTheHolderOrTheFolderInTheWay) {
  EXPECT_EQ(InstrumentLock::Problem(kSerial), "");
  {
    const InstrumentLock other = InstrumentLock::Take(kSerial, 0ms);
    ASSERT_TRUE(other.Held());
    EXPECT_EQ(InstrumentLock::Problem(kSerial),
              "another program holds " + InstrumentLockPath(kSerial));
  }
  const std::string folder = RuntimeFolder();
  ASSERT_EQ(chmod(folder.c_str(), 0755), 0);
  const std::string problem = InstrumentLock::Problem(kSerial);
  const bool taken = InstrumentLock::Take(kSerial, 0ms).Held();
  ASSERT_EQ(chmod(folder.c_str(), 0700), 0);
  EXPECT_EQ(problem,
            folder + " is not private to this user: others may enter it (mode 0755, not 0700)");
  EXPECT_FALSE(taken) << "taken in a folder others may enter";
  EXPECT_EQ(InstrumentLock::Problem(kSerial), "");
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
