#include "cli/plot/LineReader.h"

#include <array>
#include <cerrno>
#include <cstring>

#include "cli/text/SuiteLines.h"

namespace lr51::plot {

LineReader::LineReader(const std::string& path)
    : file_(InputFile::Open(path, LinkRule::kFollow, kAnySize, error_)) {}

bool LineReader::Refuse(const std::string& what) {
  error_ = "line " + std::to_string(lines_ + 1) + ": " + what;
  return false;
}

bool LineReader::Next(std::string& line) {
  if (!error_.empty()) return false;
  for (;;) {
    const auto end = text_.find('\n', at_);
    if (end != std::string::npos) {
      line.assign(text_, at_, end - at_);
      if (!line.empty() && line.back() == '\r') line.pop_back();
      at_ = end + 1;
      ++lines_;
      return true;
    }
    text_.erase(0, at_);
    at_ = 0;
    // The converter holds its lines to the bound; a UTF-8 file is held to the same.
    if (text_.size() > cli::kLongestLine) {
      return Refuse("a line longer than either file format has");
    }
    if (done_) {
      if (text_.empty()) return false;
      line.swap(text_);
      text_.clear();
      if (!line.empty() && line.back() == '\r') line.pop_back();
      ++lines_;
      return true;
    }
    if (!Fill()) return false;
  }
}

bool LineReader::Fill() {
  if (!file_) return false;
  std::array<char, 65536> chunk;
  const ssize_t n = file_->Read(chunk);
  if (n < 0) {
    error_ = std::string("cannot read on: ") + std::strerror(errno);
    return false;
  }
  const auto got = static_cast<std::size_t>(n);
  const std::string_view bytes(chunk.data(), got);
  if (first_) {
    first_ = false;
    // Either tool's file begins with an ASCII character, whose high byte is 0.
    wide_ = got >= 2 && bytes[1] == '\0' && bytes[0] != '\0';
  }
  if (wide_) {
    if (!converter_.Feed(bytes, text_)) {
      error_ = converter_.Error();
      return false;
    }
  } else {
    text_.append(bytes);
  }
  if (got == 0) {
    done_ = true;
    if (wide_ && !converter_.Finish()) {
      error_ = converter_.Error();
      return false;
    }
  }
  return true;
}

}  // namespace lr51::plot
