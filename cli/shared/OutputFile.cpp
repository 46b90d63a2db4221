#include "cli/shared/OutputFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "shell/process/TemporaryFiles.h"

#include "shell/files/FileKind.h"

namespace lr51::cli {
namespace {

bool WriteAll(int fd, std::string_view text, int& error) {
  while (!text.empty()) {
    const ssize_t n = ::write(fd, text.data(), text.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      error = errno;
      return false;
    }
    text.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

// Renames without replacing; where the file system cannot do that in one step, a hard
// link does the same (the caller removes the temporary name).
bool GiveName(const std::string& from, const std::string& to, int& error) {
  if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) {
    error = errno;
    return false;
  }
  if (::link(from.c_str(), to.c_str()) == 0) return true;
  error = errno;
  return false;
}

std::string Reason(int error) { return error != 0 ? std::strerror(error) : "write failed"; }

// Why `path` cannot be created: where the name is taken by something else than a file,
// what it is ("File exists" said nothing of a folder or a FIFO under the name).
std::string CreateProblem(const std::string& path, int error) {
  if (error == EEXIST) {
    const std::string kind = FileKindAt(path);
    if (!kind.empty() && kind != "a file") return kind + " of that name is there";
  }
  return std::strerror(error);
}

}  // namespace

std::unique_ptr<NewFile> NewFile::Create(const std::string& path, std::string& error,
                                         FileSync sync) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) {
    error = "cannot create " + path + ": " + CreateProblem(path, errno);
    return nullptr;
  }
  std::unique_ptr<NewFile> file(new NewFile(path));
  file->writer_.Adopt(fd, std::move(sync));
  return file;
}

bool NewFile::Write(std::string_view text) {
  const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(text.data()),
                                            text.size());
  return writer_.Write(bytes) == bytes.size();
}

std::string NewFile::ErrorText() const {
  return Reason(writer_.WriteError() != 0 ? writer_.WriteError() : writer_.SyncError());
}

bool NewFile::Close() { return writer_.Close(); }

void NewFile::Remove() {
  writer_.Close();
  ::unlink(path_.c_str());
}

std::unique_ptr<CompleteFile> CompleteFile::Create(const std::string& path, std::string& error) {
  // Refused early when the name is taken; Commit checks again without a race.
  struct stat taken {};
  if (::lstat(path.c_str(), &taken) == 0) {
    error = "cannot create " + path + ": " + CreateProblem(path, EEXIST);
    return nullptr;
  }
  const auto slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash + 1);
  std::string name = (slash == std::string::npos ? std::string("./") : folder) + ".lr51-XXXXXX";
  // Registered, so that a program ended by a signal removes it too.
  const int fd = MakeTemporaryFile(name);
  if (fd < 0) {
    error = "cannot create " + path + ": " + std::strerror(errno);
    return nullptr;
  }
  // mkostemp makes the file 0600; the result should be as any new file of the user.
  const mode_t mask = umask(0);
  umask(mask);
  fchmod(fd, 0666 & ~mask);
  return std::unique_ptr<CompleteFile>(new CompleteFile(fd, path, std::move(name)));
}

CompleteFile::~CompleteFile() {
  if (fd_ >= 0) ::close(fd_);
  if (!temporary_.empty()) {
    ::unlink(temporary_.c_str());
    ForgetTemporaryFile(temporary_);
  }
}

bool CompleteFile::Write(std::string_view text) { return fd_ >= 0 && WriteAll(fd_, text, error_); }

std::string CompleteFile::ErrorText() const { return Reason(error_); }

bool CompleteFile::Commit() {
  if (fd_ < 0) return false;
  bool ok = fsync(fd_) == 0;
  if (!ok) error_ = errno;
  if (::close(fd_) != 0 && ok) {
    error_ = errno;
    ok = false;
  }
  fd_ = -1;
  if (ok && !GiveName(temporary_, path_, error_)) ok = false;
  ::unlink(temporary_.c_str());
  ForgetTemporaryFile(temporary_);
  temporary_.clear();
  return ok;
}

}  // namespace lr51::cli
