#include "shell/lines/LineWriter.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <system_error>

namespace lr51 {
namespace {

// Beyond a file-size limit the system ends the whole program with SIGXFSZ, in the middle
// of a line, unless the signal is ignored; ignored, the write is refused (EFBIG) and
// handled as on a full medium. A program that handles the signal itself keeps its handler.
void RefuseWritesBeyondTheSizeLimit() {
  struct sigaction current {};
  if (::sigaction(SIGXFSZ, nullptr, &current) != 0) return;
  if ((current.sa_flags & SA_SIGINFO) == 0 && current.sa_handler == SIG_DFL) {
    ::signal(SIGXFSZ, SIG_IGN);
  }
}

// EINVAL: this file cannot be synced (a device such as /dev/full); it has nothing to lose.
bool SyncMatters(int error) { return error != 0 && error != EINVAL; }

}  // namespace

void CutOffWrittenPart(int fd, std::size_t part) {
  struct stat st {};
  if (part == 0 || ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return;
  const int flags = ::fcntl(fd, F_GETFL);
  const bool append = flags >= 0 && (flags & O_APPEND) != 0;
  const off_t end = append ? st.st_size : ::lseek(fd, 0, SEEK_CUR);
  if (end < static_cast<off_t>(part)) return;
  const off_t whole = end - static_cast<off_t>(part);
  if (::ftruncate(fd, whole) == 0 && !append) ::lseek(fd, whole, SEEK_SET);
}

int SystemSync(int fd, SyncKind kind) {
  const int result = kind == SyncKind::kData ? ::fdatasync(fd) : ::fsync(fd);
  return result == 0 ? 0 : errno;
}

LineWriter::~LineWriter() { Close(); }

void LineWriter::Adopt(int fd, FileSync sync) {
  Close();
  fd_ = fd;
  sync_ = std::move(sync);
  refused_.store(0, std::memory_order_relaxed);
  writeError_.store(0, std::memory_order_relaxed);
  syncError_.store(0, std::memory_order_relaxed);
  unsynced_.store(false, std::memory_order_relaxed);

  struct stat st {};
  regular_ = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  if (!regular_) return;  // a pipe, a terminal, a device: nothing to sync or cut back
  RefuseWritesBeyondTheSizeLimit();
  lastSync_ = clock_.SteadyNow();
  closing_ = false;
  try {
    syncThread_ = std::thread([this] { SyncLoop(); });
  } catch (const std::system_error&) {
    // Without a thread of its own the writer syncs when due, on the writing thread.
  }
}

std::size_t LineWriter::Write(std::span<const std::uint8_t> lines) {
  if (fd_ < 0) return 0;
  std::size_t done = 0;
  int error = 0;
  while (done < lines.size()) {
    const ssize_t n = ::write(fd_, lines.data() + done, lines.size() - done);
    if (n > 0) {
      // Almost always all of it in one go; a part is followed by the rest, and a medium
      // that is full then says so.
      done += static_cast<std::size_t>(n);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else {
      error = n < 0 ? errno : ENOSPC;
      break;
    }
  }
  std::size_t kept = done;
  if (done < lines.size()) {
    refused_.fetch_add(1, std::memory_order_relaxed);
    writeError_.store(error, std::memory_order_relaxed);
    kept = WholeLinesIn(lines.data(), done);
    // Part of a line went in: cut it off, so that the file ends with a whole line.
    if (regular_) CutOffWrittenPart(fd_, done - kept);
  }
  if (kept == 0) return 0;
  unsynced_.store(true, std::memory_order_release);
  if (regular_ && !syncThread_.joinable() && clock_.SteadyNow() - lastSync_ >= kSyncInterval) {
    lastSync_ = clock_.SteadyNow();
    unsynced_.store(false, std::memory_order_relaxed);
    SyncNow(SyncKind::kData);
  }
  return kept;
}

std::size_t LineWriter::WholeLinesIn(const std::uint8_t* data, std::size_t size) const {
  if (unit_ == LineUnit::kByte) {
    for (std::size_t i = size; i > 0; --i) {
      if (data[i - 1] == '\n') return i;
    }
    return 0;
  }
  for (std::size_t i = size & ~std::size_t{1}; i >= 2; i -= 2) {
    if (data[i - 2] == '\n' && data[i - 1] == 0) return i;
  }
  return 0;
}

void LineWriter::SyncNow(SyncKind kind) {
  const int error = sync_ ? sync_(fd_, kind) : 0;
  // A failed sync means written lines may be lost. It is kept, never cleared by a later
  // sync that succeeds: the lines it failed for do not come back.
  int none = 0;
  if (SyncMatters(error)) {
    syncError_.compare_exchange_strong(none, error, std::memory_order_acq_rel);
  }
}

void LineWriter::SyncLoop() {
  using std::chrono::steady_clock;
  std::unique_lock lock(mutex_);
  // The first second counts from Adopt, not from whenever this thread got going.
  steady_clock::time_point next = lastSync_ + kSyncInterval;
  for (;;) {
    const steady_clock::time_point now = clock_.SteadyNow();
    if (now < next) {
      const steady_clock::duration wait = std::min<steady_clock::duration>(next - now, kClockLook);
      if (wake_.wait_for(lock, wait, [this] { return closing_; })) return;
      continue;
    }
    if (closing_) return;
    next = std::max(next + kSyncInterval, now);
    if (!unsynced_.exchange(false, std::memory_order_acq_rel)) continue;
    // The writer goes on writing meanwhile; it never waits for this.
    lock.unlock();
    SyncNow(SyncKind::kData);
    lock.lock();
  }
}

void LineWriter::StopSyncThread() {
  if (!syncThread_.joinable()) return;
  {
    const std::lock_guard lock(mutex_);
    closing_ = true;
  }
  wake_.notify_one();
  syncThread_.join();
}

bool LineWriter::Close() {
  if (fd_ < 0) return true;
  StopSyncThread();
  if (regular_) SyncNow(SyncKind::kFull);
  if (::close(fd_) != 0) {
    int none = 0;
    syncError_.compare_exchange_strong(none, errno, std::memory_order_acq_rel);
  }
  fd_ = -1;
  return !SyncFailed();
}

}  // namespace lr51
