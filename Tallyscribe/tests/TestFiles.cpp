#include "Tallyscribe/tests/TestFiles.h"

namespace lr51::testing {

std::vector<std::string> LogLines(const std::string& path) {
  const std::vector<std::uint8_t> bytes = ReadBytes(path);
  std::vector<std::string> lines;
  std::string line;
  std::size_t i = 0;
  for (; i + 1 < bytes.size(); i += 2) {
    const char16_t unit = static_cast<char16_t>(bytes[i] | (bytes[i + 1] << 8));
    if (unit == u'\n' && !line.empty() && line.back() == '\r') {
      line.pop_back();
      lines.push_back(line);
      line.clear();
    } else {
      line.push_back(unit < 0x80 ? static_cast<char>(unit) : '?');
    }
  }
  if (!line.empty() || i < bytes.size()) lines.push_back("<unterminated>" + line);
  return lines;
}

std::vector<std::uint8_t> Utf16Lines(const std::vector<std::string>& lines) {
  std::vector<std::uint8_t> bytes;
  for (const std::string& line : lines) {
    for (const char c : line + "\r\n") {
      bytes.push_back(static_cast<std::uint8_t>(c));
      bytes.push_back(0);
    }
  }
  return bytes;
}

}  // namespace lr51::testing
