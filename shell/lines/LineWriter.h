#pragma once
// Appends whole lines to a file, for every log the suite writes: Tallyscribe's log and
// Derezarori's export (through CLineFile) and the file of lr51 log. Each call is one
// system write and nothing waits in the program, so a crash loses at most the line being
// written. What the system refuses (medium full, file-size limit, medium gone) never
// leaves part of a line behind: a short write is cut back to the last whole line, and
// what was written before stays intact. Written lines are forced to the medium once a
// second on a thread of the writer's own, because such a sync can take longer than the
// instrument's queue lasts and the thread that writes must never wait for it; and once
// more at Close. No Qt here: the command-line program links it too.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <span>
#include <thread>

#include "shell/lines/MonotonicClock.h"

namespace lr51 {

enum class SyncKind {
  kData,  // the data written (fdatasync): once a second
  kFull,  // data and metadata (fsync): at close
};

// Forces a file's written data to its medium; 0, or the errno of the failure. The system's
// is SystemSync; a test stands in a slow or failing one.
using FileSync = std::function<int(int fd, SyncKind kind)>;
int SystemSync(int fd, SyncKind kind);

// Cuts the last `part` bytes written to `fd` off again where it is a regular file: the part
// of a line that a refused write left at its end. Measured from where the file's writes
// go now, so that other writers of the same file before (standard output and error sent
// to one file) keep their lines. A pipe or a terminal cannot take back what it passed on.
void CutOffWrittenPart(int fd, std::size_t part);

// What ends a line: the byte 0x0A (8-bit text), or the UTF-16LE code unit 0x000A.
enum class LineUnit { kByte, kUtf16Le };

class LineWriter {
 public:
  static constexpr std::chrono::seconds kSyncInterval{1};
  // The sync thread looks at the clock at least this often, so that it sees the time of a
  // clock that moves other than by the passing of time (a test's) within that much.
  static constexpr std::chrono::milliseconds kClockLook{100};

  // The syncs' second is the second of `clock`.
  explicit LineWriter(LineUnit unit, const MonotonicClock& clock = SystemMonotonicClock())
      : unit_(unit), clock_(clock) {}
  ~LineWriter();  // closes as Close() does
  LineWriter(const LineWriter&) = delete;
  LineWriter& operator=(const LineWriter&) = delete;

  // Takes `fd`, open for writing, as its file (one still held is closed first); lines go
  // where the file ends now. The counts below start again from 0.
  void Adopt(int fd, FileSync sync = SystemSync);
  bool IsOpen() const { return fd_ >= 0; }

  // Writes `lines` (whole lines: the last ends with its line end) in one system write.
  // Returns how many of its bytes are in the file: all of them, or after a refusal those
  // of the whole lines that went in before it (a part line is cut off again; a pipe
  // cannot take back what it passed on). Call from one thread at a time.
  std::size_t Write(std::span<const std::uint8_t> lines);

  // Stops the sync thread, forces everything to the medium (fsync), closes the file and
  // checks the close. False when that failed, or any sync failed since Adopt: lines may
  // be lost. True when no file is held.
  bool Close();

  // Readable from any thread.
  std::uint64_t RefusedWrites() const { return refused_.load(std::memory_order_relaxed); }
  int WriteError() const { return writeError_.load(std::memory_order_relaxed); }  // the last
  bool SyncFailed() const { return syncError_.load(std::memory_order_acquire) != 0; }
  int SyncError() const { return syncError_.load(std::memory_order_acquire); }  // the first

 private:
  std::size_t WholeLinesIn(const std::uint8_t* data, std::size_t size) const;
  void SyncLoop();
  void SyncNow(SyncKind kind);
  void StopSyncThread();

  const LineUnit unit_;
  const MonotonicClock& clock_;
  int fd_ = -1;
  bool regular_ = false;  // a file on a medium: it can be synced and cut back
  FileSync sync_;
  std::atomic<std::uint64_t> refused_{0};
  std::atomic<int> writeError_{0};
  std::atomic<int> syncError_{0};
  // Set by Write, taken by the sync thread: whether there is anything to sync.
  std::atomic<bool> unsynced_{false};
  // When the file was adopted or last synced without a sync thread (it could not be
  // started): then the writer syncs when due.
  std::chrono::steady_clock::time_point lastSync_{};

  std::mutex mutex_;  // guards closing_ for the sync thread's wait
  std::condition_variable wake_;
  bool closing_ = false;
  std::thread syncThread_;
};

}  // namespace lr51
