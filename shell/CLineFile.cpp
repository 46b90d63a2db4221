#include "shell/CLineFile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <vector>

namespace lr51 {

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
  // O_APPEND: the system moves to the end of the file and writes in one step.
  writer_.Adopt(fd, sync_);
  isOpen_ = 1;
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

  return writer_.Write(std::span<const std::uint8_t>(bytes, at)) == at;
}

bool CLineFile::Close() {
  isOpen_ = 0;
  return writer_.Close();
}

}  // namespace lr51
