#include "shell/files/InputFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

#include "shell/files/FileKind.h"

namespace lr51 {
namespace {

std::string SizeText(std::uint64_t bytes) { return std::to_string(bytes) + " bytes"; }

std::string TooLarge(std::uint64_t size, std::uint64_t maxBytes) {
  return "it holds " + SizeText(size) + ", more than such a file can (at most " +
         SizeText(maxBytes) + ")";
}

// Why `st` is not a file to read, or empty when it is one.
std::string NotRegular(const struct stat& st) {
  if (S_ISREG(st.st_mode)) return {};
  if (S_ISLNK(st.st_mode)) return "it is a symbolic link, which is not followed here";
  return "it is " + FileKindText(st.st_mode) + ", not a file";
}

}  // namespace

std::optional<InputFile> InputFile::Open(const std::string& path, LinkRule links,
                                         std::uint64_t maxBytes, std::string& error) {
  // Looked at first, so that nothing but a regular file is ever opened: opening a device
  // can do something of its own, and an open of a FIFO waits for a writer.
  struct stat named {};
  const int looked =
      links == LinkRule::kRefuse ? ::lstat(path.c_str(), &named) : ::stat(path.c_str(), &named);
  if (looked != 0) {
    error = std::strerror(errno);
    return std::nullopt;
  }
  if (std::string why = NotRegular(named); !why.empty()) {
    error = why;
    return std::nullopt;
  }
  // Whatever was put under the name since it was looked at: a link is not followed, a
  // FIFO does not block the open, and what was opened is checked again.
  int flags = O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
  if (links == LinkRule::kRefuse) flags |= O_NOFOLLOW;
  const int fd = ::open(path.c_str(), flags);
  if (fd < 0) {
    error = errno == ELOOP && links == LinkRule::kRefuse
                ? "it is a symbolic link, which is not followed here"
                : std::strerror(errno);
    return std::nullopt;
  }
  InputFile file(fd, 0);
  struct stat opened {};
  if (::fstat(fd, &opened) != 0) {
    error = std::strerror(errno);
    return std::nullopt;
  }
  if (std::string why = NotRegular(opened); !why.empty()) {
    error = why;
    return std::nullopt;
  }
  if (opened.st_dev != named.st_dev || opened.st_ino != named.st_ino) {
    error = "it was replaced while it was opened";
    return std::nullopt;
  }
  file.size_ = static_cast<std::uint64_t>(opened.st_size);
  if (file.size_ > maxBytes) {
    error = TooLarge(file.size_, maxBytes);
    return std::nullopt;
  }
  return file;
}

std::optional<std::string> InputFile::ReadWhole(const std::string& path, LinkRule links,
                                                std::uint64_t maxBytes, std::string& error) {
  std::optional<InputFile> file = Open(path, links, maxBytes, error);
  if (!file) return std::nullopt;
  // One byte more than the file held at the open shows whether it grew since; it is read
  // on only as far as the bound allows.
  const std::uint64_t most = maxBytes == kAnySize ? maxBytes : maxBytes + 1;
  std::string text(static_cast<std::size_t>(std::min<std::uint64_t>(file->Size() + 1, 1 << 16)),
                   '\0');
  std::size_t got = 0;
  for (;;) {
    if (got == text.size()) {
      if (got >= most) break;
      text.resize(static_cast<std::size_t>(std::min<std::uint64_t>(most, got * 2)));
    }
    const ssize_t n = file->Read(std::span(text).subspan(got));
    if (n < 0) {
      error = std::strerror(errno);
      return std::nullopt;
    }
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  if (got > maxBytes) {
    error = "it grew while it was read to more than such a file can hold (at most " +
            SizeText(maxBytes) + ")";
    return std::nullopt;
  }
  text.resize(got);
  return text;
}

InputFile::InputFile(InputFile&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), size_(other.size_) {}

InputFile& InputFile::operator=(InputFile&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(other.fd_, -1);
    size_ = other.size_;
  }
  return *this;
}

InputFile::~InputFile() {
  if (fd_ >= 0) ::close(fd_);
}

ssize_t InputFile::Read(std::span<char> out) {
  for (;;) {
    const ssize_t n = ::read(fd_, out.data(), out.size());
    if (n < 0 && errno == EINTR) continue;
    return n;
  }
}

bool InputFile::Rewind() { return ::lseek(fd_, 0, SEEK_SET) == 0; }

bool InputFile::ReadAt(std::uint64_t offset, std::span<std::uint8_t> out) const {
  std::size_t done = 0;
  while (done < out.size()) {
    const ssize_t n =
        ::pread(fd_, out.data() + done, out.size() - done, static_cast<off_t>(offset + done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace lr51
