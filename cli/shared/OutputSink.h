#pragma once
// Where lr51 writes its results and messages: standard output, standard error or a file.

#include <string>
#include <string_view>

namespace lr51::cli {

class OutputSink {
 public:
  virtual ~OutputSink() = default;
  // The whole text, or false; then ErrorText() says why.
  virtual bool Write(std::string_view text) = 0;
  virtual std::string ErrorText() const = 0;
  // A write failed because nobody reads any more (the reading end of a pipe was closed).
  virtual bool ReaderGone() const { return false; }
  // Of the text whose write failed, the bytes that stay written: whole lines.
  virtual std::size_t KeptOfRefused() const { return 0; }
};

// A file descriptor the sink does not own (1, 2, or a file that another object closes).
// Writes are complete: a short write is continued, an interrupted one retried. A file
// (standard output sent to one) that takes only part of a text, full or at its size
// limit, ends with the last whole line that went in: the part of a line is cut off.
class FdSink final : public OutputSink {
 public:
  explicit FdSink(int fd) : fd_(fd) {}
  bool Write(std::string_view text) override;
  std::string ErrorText() const override;
  bool ReaderGone() const override;
  std::size_t KeptOfRefused() const override { return kept_; }
  int Fd() const { return fd_; }

 private:
  int fd_;
  int error_ = 0;
  std::size_t kept_ = 0;
};

}  // namespace lr51::cli
