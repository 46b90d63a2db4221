#include "cli/plot/LineReader.h"

#include <array>

namespace lr51::plot {

bool LineReader::Next(std::string& line) {
  for (;;) {
    const auto end = text_.find('\n', at_);
    if (end != std::string::npos) {
      line.assign(text_, at_, end - at_);
      if (!line.empty() && line.back() == '\r') line.pop_back();
      at_ = end + 1;
      return true;
    }
    text_.erase(0, at_);
    at_ = 0;
    if (done_) {
      if (text_.empty()) return false;
      line.swap(text_);
      text_.clear();
      if (!line.empty() && line.back() == '\r') line.pop_back();
      return true;
    }
    if (!Fill()) return false;
  }
}

bool LineReader::Fill() {
  std::array<char, 65536> chunk;
  in_.read(chunk.data(), chunk.size());
  const auto got = static_cast<std::size_t>(in_.gcount());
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
  if (got < chunk.size()) {
    done_ = true;
    if (wide_ && !converter_.Finish()) {
      error_ = converter_.Error();
      return false;
    }
  }
  return true;
}

}  // namespace lr51::plot
