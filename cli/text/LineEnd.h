#pragma once
// How lr51 ends the lines of its CSV: a line feed, as every text on Linux, or CR LF as
// RFC 4180 has it, for the programs that want it (--crlf).

#include <string_view>

namespace lr51::cli {

enum class LineEnd { kLf, kCrLf };

constexpr std::string_view LineEndText(LineEnd end) {
  return end == LineEnd::kCrLf ? "\r\n" : "\n";
}

}  // namespace lr51::cli
