#pragma once
// A file from outside, opened for reading: the one way the suite's programs open a file
// they read (a dark record, a log to convert or to draw, a program's version record).
// Only a regular file is opened, never a folder, device, FIFO or socket: a link to
// /dev/zero or a FIFO planted under an expected name is refused before anything is read,
// and since the name is looked at before it is opened, no device is ever opened and no
// FIFO can hold up the open. Where a link could be planted (a folder others may write to,
// a folder of the program's own files), a link under the name is refused too.

#include <sys/types.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <string>

namespace lr51 {

enum class LinkRule {
  kFollow,  // a name the user gave: a link to a regular file is read
  kRefuse,  // a name the program looks for: a link under it is refused
};

inline constexpr std::uint64_t kAnySize = std::numeric_limits<std::uint64_t>::max();

class InputFile {
 public:
  // `path` opened for reading when it is a regular file of at most `maxBytes`; else empty
  // and, in `error`, why in words that follow "cannot open PATH: " ("it is a folder, not
  // a file").
  static std::optional<InputFile> Open(const std::string& path, LinkRule links,
                                       std::uint64_t maxBytes, std::string& error);
  // The whole of such a file, read at once; empty and why in `error` as for Open, also
  // when it grew beyond `maxBytes` while it was read.
  static std::optional<std::string> ReadWhole(const std::string& path, LinkRule links,
                                              std::uint64_t maxBytes, std::string& error);

  InputFile(InputFile&& other) noexcept;
  InputFile& operator=(InputFile&& other) noexcept;
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;
  ~InputFile();

  // The size at the open.
  std::uint64_t Size() const { return size_; }
  // The next bytes into `out`: how many, 0 at the end of the file, -1 on a failure (errno).
  ssize_t Read(std::span<char> out);
  // Back to the first byte, for another pass over the same file.
  bool Rewind();
  // Exactly `out.size()` bytes at `offset`; false when they cannot all be read.
  bool ReadAt(std::uint64_t offset, std::span<std::uint8_t> out) const;

 private:
  InputFile(int fd, std::uint64_t size) : fd_(fd), size_(size) {}
  int fd_ = -1;
  std::uint64_t size_ = 0;
};

}  // namespace lr51
