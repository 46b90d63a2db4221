#include "shell/CLineFile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <cerrno>
#include <vector>

namespace lr51 {
namespace {

constexpr auto kSyncInterval = std::chrono::seconds(1);

ssize_t WriteOnce(int fd, const void* data, std::size_t size) {
  for (;;) {
    const ssize_t n = ::write(fd, data, size);
    // Interrupted before anything was written: the same single write again.
    if (n < 0 && errno == EINTR) continue;
    return n;
  }
}

}  // namespace

CLineFile::~CLineFile() { Close(); }

int CLineFile::Open() {
  if (fileName.isEmpty()) return isOpen_;
  Close();
  const QByteArray path = QFile::encodeName(fileName);
  // Non-blocking only for the open itself: a pipe without reader is refused instead of
  // holding the window until someone reads it.
  const int fd =
      ::open(path.constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NONBLOCK, 0666);
  if (fd < 0) {
    isOpen_ = 0;
    return isOpen_;
  }
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
    ::close(fd);
    isOpen_ = 0;
    return isOpen_;
  }
  // No sharing: a second writer of the same file is refused instead of mixing its lines in.
  // Only a file is locked: a device node (a terminal, /dev/full) is one for the whole
  // system, and a lock on it would refuse every other program that writes to it.
  struct stat st {};
  const bool regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  if (regular && ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    ::close(fd);
    isOpen_ = 0;
    return isOpen_;
  }
  fd_ = fd;
  isOpen_ = 1;
  failedLines_.store(0, std::memory_order_relaxed);
  syncFailed_.store(false, std::memory_order_relaxed);
  lastSync_ = std::chrono::steady_clock::now();
  return isOpen_;
}

bool CLineFile::WriteLine(QStringView text) {
  if (isOpen_ != 1) return false;
  // UTF-16LE code units, whatever the byte order of this machine.
  const std::size_t units = static_cast<std::size_t>(text.size()) + 2;
  std::uint8_t small[512];
  std::vector<std::uint8_t> large;
  std::uint8_t* bytes = small;
  if (units * 2 > sizeof small) {
    large.resize(units * 2);
    bytes = large.data();
  }
  std::size_t at = 0;
  const auto put = [&](char16_t unit) {
    bytes[at++] = static_cast<std::uint8_t>(unit & 0xFF);
    bytes[at++] = static_cast<std::uint8_t>(unit >> 8);
  };
  for (const QChar c : text) put(c.unicode());
  put(u'\r');
  put(u'\n');

  // O_APPEND: the system moves to the end of the file and writes in one step.
  const ssize_t written = WriteOnce(fd_, bytes, at);
  if (written == static_cast<ssize_t>(at)) {
    SyncIfDue();
    return true;
  }
  failedLines_.fetch_add(1, std::memory_order_relaxed);
  if (written > 0) {
    // Only part of the line went in (the medium filled up): cut it off again, so the
    // file still ends with the last whole line. The offset stands right after our part.
    const off_t end = ::lseek(fd_, 0, SEEK_CUR);
    if (end >= written) static_cast<void>(::ftruncate(fd_, end - written));
  }
  return false;
}

void CLineFile::SyncIfDue() {
  const auto now = std::chrono::steady_clock::now();
  if (now - lastSync_ < kSyncInterval) return;
  lastSync_ = now;
  // A failed sync means written lines may be lost; it is remembered, never retried as if
  // the next sync could bring them back.
  if (::fdatasync(fd_) != 0 && errno != EINVAL) syncFailed_.store(true, std::memory_order_relaxed);
}

bool CLineFile::Close() {
  if (isOpen_ != 1) {
    isOpen_ = 0;
    return true;
  }
  bool ok = !syncFailed_.load(std::memory_order_relaxed);
  // EINVAL: a file that cannot be synced (a device such as /dev/full) has nothing to lose.
  if (::fsync(fd_) != 0 && errno != EINVAL) ok = false;
  if (::close(fd_) != 0) ok = false;
  if (!ok) syncFailed_.store(true, std::memory_order_relaxed);
  fd_ = -1;
  isOpen_ = 0;
  return ok;
}

}  // namespace lr51
