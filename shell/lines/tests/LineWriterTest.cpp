// The line writer against real files: a refused write keeps every whole line that fit and
// no part of the next, a slow sync never holds up a write, lines are synced once a second
// and at close, and a failed sync is kept and told by Close.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

#include "shell/files/testing/TempFolder.h"
#include "shell/lines/LineWriter.h"
#include "shell/lines/testing/FileSizeLimit.h"
#include "shell/lines/testing/ManualMonotonicClock.h"

namespace lr51 {
namespace {

using namespace std::chrono_literals;
using Bytes = std::vector<std::uint8_t>;
using std::chrono::steady_clock;

using testing::ReadBytes;
using testing::TempFolder;

// The text in the writer's encoding: 8-bit, or UTF-16LE (one unit per character here).
Bytes Encode(LineUnit unit, const std::string& text) {
  Bytes out;
  for (const char c : text) {
    out.push_back(static_cast<std::uint8_t>(c));
    if (unit == LineUnit::kUtf16Le) out.push_back(0);
  }
  return out;
}

Bytes operator+(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

struct RefusalRow {
  const char* name;
  LineUnit unit;
  int flags;  // how the file is opened besides O_WRONLY
};

class RefusedWriteTest : public ::testing::TestWithParam<RefusalRow> {};

// Three lines in one write, where only the first and half the second fit: the first is
// in, no byte of the second, the content before stays; once there is room again, the
// next line goes in whole right after the first.
TEST_P(RefusedWriteTest, KeepsTheWholeLinesThatFitAndNoPartOfTheNext) {
  const RefusalRow& row = GetParam();
  TempFolder folder;
  const std::string path = folder.File("log");
  const Bytes before = Encode(row.unit, "kept\r\n");
  {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(before.data()),
              static_cast<std::streamsize>(before.size()));
  }
  const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC | row.flags);
  ASSERT_GE(fd, 0);
  if ((row.flags & O_APPEND) == 0) {
    ASSERT_EQ(::lseek(fd, 0, SEEK_END), static_cast<off_t>(before.size()));
  }
  LineWriter writer(row.unit);
  writer.Adopt(fd);

  const Bytes first = Encode(row.unit, "14:05:09.042;1234\r\n");
  const Bytes second = Encode(row.unit, "14:05:09.043;1235\r\n");
  const Bytes third = Encode(row.unit, "14:05:09.044;1236\r\n");
  FileSizeLimit limit(before.size() + first.size() + second.size() / 2);
  ASSERT_TRUE(limit.Ok());
  const Bytes block = first + second + third;
  EXPECT_EQ(writer.Write(block), first.size());
  EXPECT_EQ(writer.Write(third), 0u);  // nothing fits any more
  EXPECT_EQ(writer.RefusedWrites(), 2u);
  EXPECT_EQ(writer.WriteError(), EFBIG);
  EXPECT_EQ(ReadBytes(path), before + first);

  limit.Lift();
  EXPECT_EQ(writer.Write(third), third.size());
  EXPECT_TRUE(writer.Close());
  EXPECT_EQ(ReadBytes(path), before + first + third);
}

INSTANTIATE_TEST_SUITE_P(Files, RefusedWriteTest,
                         ::testing::Values(RefusalRow{"Utf16Appending", LineUnit::kUtf16Le,
                                                      O_APPEND},
                                           RefusalRow{"BytesAtTheOffset", LineUnit::kByte, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

// Records every sync; a data sync can be made slow, or fail once.
class ScriptedSync {
 public:
  FileSync Function() {
    return [this](int, SyncKind kind) { return Sync(kind); };
  }
  int Sync(SyncKind kind) {
    std::unique_lock lock(mutex_);
    calls_.push_back({kind, steady_clock::now()});
    changed_.notify_all();
    if (kind == SyncKind::kData) {
      lock.unlock();
      std::this_thread::sleep_for(dataDelay_);
      lock.lock();
    }
    const int result = kind == SyncKind::kData ? dataResult_ : fullResult_;
    if (kind == SyncKind::kData && dataFailsOnce_) {
      dataFailsOnce_ = false;
      return EIO;
    }
    return result;
  }
  void SetDataDelay(std::chrono::milliseconds delay) { dataDelay_ = delay; }
  void FailDataOnce() { dataFailsOnce_ = true; }
  void FailFull() { fullResult_ = EIO; }
  bool WaitForCalls(std::size_t n, std::chrono::milliseconds bound = 5s) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, bound, [&] { return calls_.size() >= n; });
  }
  struct Call {
    SyncKind kind;
    steady_clock::time_point at;
  };
  std::vector<Call> Calls() {
    std::lock_guard lock(mutex_);
    return calls_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<Call> calls_;
  std::chrono::milliseconds dataDelay_{0};
  bool dataFailsOnce_ = false;
  int dataResult_ = 0;
  int fullResult_ = 0;
};

class LineWriterSyncTest : public ::testing::Test {
 protected:
  void Open(LineWriter& into) {
    const int fd =
        ::open(folder.File("log").c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0);
    into.Adopt(fd, sync.Function());
  }
  void Open() { Open(writer); }
  bool WriteLine(LineWriter& into) { return into.Write(line) == line.size(); }
  bool WriteLine() { return WriteLine(writer); }
  // Moves the manual clock, then lets the sync thread look at it twice: the first look
  // saw the new time, and the thread went on after it (synced, or went back to wait).
  bool AdvanceAndLook(std::chrono::nanoseconds step) {
    clock.Advance(step);
    const std::uint64_t reads = clock.SteadyReads();
    const auto bound = steady_clock::now() + 5s;
    while (clock.SteadyReads() < reads + 2) {
      if (steady_clock::now() > bound) return false;
      std::this_thread::sleep_for(1ms);
    }
    return true;
  }
  std::size_t Syncs() { return sync.Calls().size(); }

  TempFolder folder;
  ScriptedSync sync;
  LineWriter writer{LineUnit::kByte};  // on the system's clock
  ManualMonotonicClock clock;
  LineWriter timed{LineUnit::kByte, clock};  // on a clock that moves when the test moves it
  const Bytes line = Encode(LineUnit::kByte, "14:05:09.042;1234\r\n");
};

// Every sync takes 300 ms, far longer than the instrument's queue lasts: the writes
// meanwhile, one a millisecond, each still return at once.
TEST_F(LineWriterSyncTest, ASlowSyncNeverHoldsUpAWrite) {
  sync.SetDataDelay(300ms);
  Open();
  const auto start = steady_clock::now();
  steady_clock::duration longest{0};
  int lines = 0;
  while (steady_clock::now() - start < 2500ms) {
    const auto before = steady_clock::now();
    ASSERT_TRUE(WriteLine());
    longest = std::max(longest, steady_clock::now() - before);
    ++lines;
    std::this_thread::sleep_for(1ms);
  }
  EXPECT_GE(sync.Calls().size(), 2u) << "the lines were not synced";
  EXPECT_LT(longest, 100ms) << "a write waited for the sync";
  EXPECT_TRUE(writer.Close());
  EXPECT_EQ(ReadBytes(folder.File("log")).size(), lines * line.size());
}

// Lines are synced once a second of the monotonic clock while they come, not before the
// second is over and not in a second without new lines, and fully at Close; nothing after.
// The clock moves only when the test moves it, so this holds however loaded the machine.
// (On the system's clock, a loaded machine once put the syncs outside the bounds allowed.)
TEST_F(LineWriterSyncTest, SyncsOnceASecondWhileLinesComeAndFullyAtClose) {
  Open(timed);
  ASSERT_TRUE(WriteLine(timed));
  ASSERT_TRUE(AdvanceAndLook(999ms));
  EXPECT_EQ(Syncs(), 0u) << "synced before the second was over";
  clock.Advance(1ms);
  ASSERT_TRUE(sync.WaitForCalls(1));

  ASSERT_TRUE(AdvanceAndLook(1s));
  EXPECT_EQ(Syncs(), 1u) << "synced a second without new lines";
  ASSERT_TRUE(WriteLine(timed));
  ASSERT_TRUE(AdvanceAndLook(999ms));
  EXPECT_EQ(Syncs(), 1u) << "synced before the second was over";
  clock.Advance(1ms);
  ASSERT_TRUE(sync.WaitForCalls(2));

  EXPECT_TRUE(timed.Close());
  const std::vector<ScriptedSync::Call> calls = sync.Calls();
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_EQ(calls[0].kind, SyncKind::kData);
  EXPECT_EQ(calls[1].kind, SyncKind::kData);
  EXPECT_EQ(calls[2].kind, SyncKind::kFull);
  EXPECT_TRUE(timed.Close()) << "a second Close is harmless";
  EXPECT_EQ(sync.Calls().size(), 3u);
}

// A data sync that failed once stays failed although the next one succeeds: the lines it
// failed for may be lost, and Close says so. A failed final sync says so too.
TEST_F(LineWriterSyncTest, AFailedSyncIsKeptAndCloseTellsIt) {
  sync.FailDataOnce();
  Open(timed);
  ASSERT_TRUE(WriteLine(timed));
  clock.Advance(1s);
  ASSERT_TRUE(sync.WaitForCalls(1));
  ASSERT_TRUE(WriteLine(timed));
  clock.Advance(1s);
  ASSERT_TRUE(sync.WaitForCalls(2)) << "no second sync";
  EXPECT_TRUE(timed.SyncFailed());
  EXPECT_EQ(timed.SyncError(), EIO);
  EXPECT_FALSE(timed.Close());

  sync.FailFull();
  Open(timed);
  EXPECT_FALSE(timed.SyncFailed()) << "a new file starts without the old failure";
  ASSERT_TRUE(WriteLine(timed));
  EXPECT_FALSE(timed.Close());
  EXPECT_EQ(timed.SyncError(), EIO);
}

}  // namespace
}  // namespace lr51
