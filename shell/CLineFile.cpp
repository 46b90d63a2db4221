#include "shell/CLineFile.h"

#include <fcntl.h>
#include <string.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <cerrno>
#include <vector>

namespace lr51 {

namespace {

// Never through a link (the name may have been planted in a folder others may write to),
// never the program's controlling terminal; O_APPEND: the system moves to the end of the
// file and writes in one step.
constexpr int kWriteFlags = O_WRONLY | O_APPEND | O_CLOEXEC | O_NOCTTY | O_NOFOLLOW;

// What is at the name. Non-blocking only for the open itself: a pipe without reader is
// refused instead of holding the window until someone reads it.
int OpenThere(const char* path) { return ::open(path, kWriteFlags | O_NONBLOCK); }

// A file made now; whatever is at the name already (a dangling link too) refuses it.
int CreateNew(const char* path) { return ::open(path, kWriteFlags | O_CREAT | O_EXCL, 0666); }

QString SystemProblem(int error) {
  switch (error) {
    case EEXIST:
      return QStringLiteral("Something of that name is there already.");
    case ELOOP:
      return QStringLiteral("It is a symbolic link, and links are not followed.");
    case ENXIO:  // a pipe without reader
      return QStringLiteral("It is not a regular file.");
    case EISDIR:
      return QStringLiteral("It is a folder.");
    default: {
      // The system's text in English: the window's texts are English whatever the locale.
      const char* text = ::strerrordesc_np(error);
      return text != nullptr ? QString::fromUtf8(text) + QLatin1Char('.')
                             : QStringLiteral("Error %1.").arg(error);
    }
  }
}

}  // namespace

CLineFile::~CLineFile() { Close(); }

int CLineFile::Open(LineFileOpen how) {
  if (fileName.isEmpty()) return isOpen;
  Close();
  const QByteArray path = QFile::encodeName(fileName);
  const auto refuse = [this](int error, QString problem, int fd) {
    if (fd >= 0) ::close(fd);
    openError = error;
    openProblem = std::move(problem);
    isOpen = 0;
    return isOpen;
  };

  int fd = -1;
  // A second round when a file appeared between the two opens: it is then one that is
  // there, and checked as such.
  for (int round = 0; round < 2 && fd < 0; ++round) {
    if (how == LineFileOpen::kCreateOrAppend) {
      fd = OpenThere(path.constData());
      if (fd >= 0 || errno != ENOENT) break;
    }
    fd = CreateNew(path.constData());
    if (fd >= 0 || how == LineFileOpen::kNewFile || errno != EEXIST) break;
  }
  if (fd < 0) {
    const int error = errno;
    return refuse(error, SystemProblem(error), -1);
  }

  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    const int error = errno;
    return refuse(error, SystemProblem(error), fd);
  }
  // A device, a pipe or a socket is never a log; and another user's file, which they may
  // read, is not where this user's lines go.
  if (!S_ISREG(st.st_mode)) return refuse(0, QStringLiteral("It is not a regular file."), fd);
  if (st.st_uid != ::geteuid()) {
    return refuse(0, QStringLiteral("It belongs to another user."), fd);
  }
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
    const int error = errno;
    return refuse(error, SystemProblem(error), fd);
  }
  // No sharing: a second writer of the same file is refused instead of mixing its lines in.
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const int error = errno;
    return refuse(error,
                  error == EWOULDBLOCK ? QStringLiteral("It is open in another program.")
                                       : SystemProblem(error),
                  fd);
  }
  writer.Adopt(fd, sync);
  openError = 0;
  openProblem.clear();
  isOpen = 1;
  return isOpen;
}

bool CLineFile::WriteLine(QStringView text) {
  if (isOpen != 1) return false;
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

  return writer.Write(std::span<const std::uint8_t>(bytes, at)) == at;
}

bool CLineFile::Close() {
  isOpen = 0;
  return writer.Close();
}

}  // namespace lr51
