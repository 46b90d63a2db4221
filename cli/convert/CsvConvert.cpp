#include "cli/convert/CsvConvert.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

#include "cli/text/SuiteLines.h"

namespace lr51::cli {
namespace {

// Room for the longest line and the UTF-8 of one more character, which is refused.
constexpr std::size_t kLineRoom = kLongestLine + 4;

char* AppendUtf8(char* out, char32_t c) {
  if (c < 0x80) {
    *out++ = static_cast<char>(c);
  } else if (c < 0x800) {
    *out++ = static_cast<char>(0xC0 | (c >> 6));
    *out++ = static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    *out++ = static_cast<char>(0xE0 | (c >> 12));
    *out++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    *out++ = static_cast<char>(0x80 | (c & 0x3F));
  } else {
    *out++ = static_cast<char>(0xF0 | (c >> 18));
    *out++ = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    *out++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    *out++ = static_cast<char>(0x80 | (c & 0x3F));
  }
  return out;
}

// Whether the four code units at `p` are all printable ASCII (0x20 to 0x7E), tested at
// once: in each 16-bit lane the high byte is 0, and adding 0x8000 - 0x20 sets the top bit
// from 0x20 up, adding 0x8000 - 0x7F from 0x7F up.
bool FourPrintable(const unsigned char* p) {
  std::uint64_t w = 0;
  std::memcpy(&w, p, sizeof w);
  if constexpr (std::endian::native != std::endian::little) w = __builtin_bswap64(w);
  constexpr std::uint64_t kHigh = 0xFF00FF00FF00FF00u;
  constexpr std::uint64_t kTop = 0x8000800080008000u;
  const std::uint64_t fromSpace = w + 0x7FE07FE07FE07FE0u;
  const std::uint64_t fromDelete = w + 0x7F817F817F817F81u;
  return (w & kHigh) == 0 && (fromSpace & ~fromDelete & kTop) == kTop;
}

// The fields of a line of quoted fields joined by commas, the first of them up to one
// more than an export row has; how many, or 0 when it is not such a line.
constexpr std::size_t kMostFields = 5;
std::size_t SplitQuoted(std::string_view line, std::array<std::string_view, kMostFields>& fields) {
  std::size_t count = 0;
  std::size_t i = 0;
  for (;;) {
    if (i >= line.size() || line[i] != '"') return 0;
    const std::size_t close = line.find('"', i + 1);
    if (close == std::string_view::npos) return 0;
    if (count < kMostFields) fields[count] = line.substr(i + 1, close - i - 1);
    ++count;
    i = close + 1;
    if (i == line.size()) return std::min(count, kMostFields);
    if (line[i] != ',') return 0;
    ++i;
  }
}

}  // namespace

CsvConverter::CsvConverter(LineEnd lineEnd) : lineEnd_(LineEndText(lineEnd)), line_(kLineRoom) {}

bool CsvConverter::Refuse(const std::string& what) {
  failed_ = true;
  error_ = "line " + std::to_string(lines_ + 1) + ": " + what;
  return false;
}

bool CsvConverter::Feed(std::string_view bytes, std::string& out) {
  return Take<true>(bytes, &out);
}

bool CsvConverter::Check(std::string_view bytes) { return Take<false>(bytes, nullptr); }

template <bool kEmit>
bool CsvConverter::Take(std::string_view bytes, std::string* out) {
  if (failed_) return false;
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const auto* const end = p + bytes.size();
  if (oddByte_ >= 0 && p < end) {
    const auto unit = static_cast<char16_t>(oddByte_ | (*p << 8));
    oddByte_ = -1;
    ++p;
    if (!Unit<kEmit>(unit, out)) return false;
  }
  if constexpr (kEmit) out->reserve(out->size() + bytes.size() / 2 + 64);
  while (end - p >= 2) {
    // Most of a file is printable ASCII inside a line: copied a run at a time, up to one
    // character past the bound of a line.
    if (highSurrogate_ == 0 && !sawCr_) {
      const auto units = static_cast<std::size_t>(end - p) / 2;
      const auto* const stop = p + 2 * std::min(units, kLongestLine + 1 - lineSize_);
      char* to = line_.data() + lineSize_;
      char* const from = to;
      while (stop - p >= 8 && FourPrintable(p)) {
        to[0] = static_cast<char>(p[0]);
        to[1] = static_cast<char>(p[2]);
        to[2] = static_cast<char>(p[4]);
        to[3] = static_cast<char>(p[6]);
        to += 4;
        p += 8;
      }
      while (p < stop && p[1] == 0 && p[0] >= 0x20 && p[0] < 0x7F) {
        *to++ = static_cast<char>(p[0]);
        p += 2;
      }
      lineSize_ += static_cast<std::size_t>(to - from);
      if (lineSize_ > kLongestLine) return Refuse("a line longer than either file format has");
      if (end - p < 2) break;
    }
    const auto unit = static_cast<char16_t>(p[0] | (p[1] << 8));
    p += 2;
    if (!Unit<kEmit>(unit, out)) return false;
  }
  if (p < end) oddByte_ = *p;
  return true;
}

template <bool kEmit>
bool CsvConverter::Unit(char16_t unit, std::string* out) {
  if (highSurrogate_ != 0) {
    if (unit < 0xDC00 || unit > 0xDFFF) return Refuse("not UTF-16LE text (a lone surrogate)");
    const char32_t c = 0x10000 + ((static_cast<char32_t>(highSurrogate_) - 0xD800) << 10) +
                       (static_cast<char32_t>(unit) - 0xDC00);
    highSurrogate_ = 0;
    return Append(c);
  }
  if (sawCr_) {
    if (unit != u'\n') return Refuse("a carriage return without a line feed");
    sawCr_ = false;
    return EndLine<kEmit>(out);
  }
  if (unit == u'\r') {
    sawCr_ = true;
    return true;
  }
  if (unit == u'\n') return Refuse("a line feed without a carriage return");
  if (unit >= 0xD800 && unit <= 0xDBFF) {
    highSurrogate_ = unit;
    return true;
  }
  if (unit >= 0xDC00 && unit <= 0xDFFF) return Refuse("not UTF-16LE text (a lone surrogate)");
  if (unit < 0x20 || unit == 0x7F)
    return Refuse("a control character; is this a UTF-16LE file of the suite?");
  return Append(unit);
}

bool CsvConverter::Append(char32_t c) {
  lineSize_ = static_cast<std::size_t>(AppendUtf8(line_.data() + lineSize_, c) - line_.data());
  if (lineSize_ > kLongestLine) return Refuse("a line longer than either file format has");
  return true;
}

template <bool kEmit>
bool CsvConverter::EndLine(std::string* out) {
  const std::string_view line(line_.data(), lineSize_);
  if (format_ == SourceFormat::kUnknown) {
    if (line == kExportHeader) {
      format_ = SourceFormat::kDerezaroriExport;
    } else if (LooksLikeTallyscribeStage(line)) {
      format_ = SourceFormat::kTallyscribeLog;
    } else {
      return Refuse(
          "neither a Tallyscribe log (the stage on line 1) nor a Derezarori export "
          "(the header \"Value\",\"Count\",\"Timestamp\",\"%\")");
    }
  }
  if (format_ == SourceFormat::kDerezaroriExport) {
    // A header (saved twice into one file) or a row: quoted fields that hold no quote, so
    // the line is its own CSV.
    if (line != kExportHeader) {
      std::array<std::string_view, kMostFields> f;
      const std::size_t count = SplitQuoted(line, f);
      if (count == 0) return Refuse("not a line of quoted fields of a Derezarori export");
      if (count != 4) return Refuse("not a row of a Derezarori export (four quoted fields)");
      ExportRow row;
      if (const char* problem = ExportRowProblem(f[0], f[1], f[2], f[3], row)) {
        return Refuse(std::string("not a row of a Derezarori export: ") + problem);
      }
    }
    if constexpr (kEmit) out->append(line);
  } else if (lines_ == 0) {
    int stage = 0;
    if (const char* problem = TallyscribeStageProblem(line, stage)) return Refuse(problem);
    if constexpr (kEmit) out->append(line);
  } else {
    // Where a time of day ends, as on every line Tallyscribe writes; a reading holds no
    // second one.
    constexpr std::size_t kTimeLength = 12;
    std::size_t semicolon = kTimeLength;
    if (line.size() <= kTimeLength || line[kTimeLength] != ';') {
      semicolon = line.find(';');
      if (semicolon == std::string_view::npos ||
          line.find(';', semicolon + 1) != std::string_view::npos) {
        return Refuse("not a line of a Tallyscribe log (time;reading)");
      }
    }
    const std::string_view time = line.substr(0, semicolon);
    const std::string_view value = line.substr(semicolon + 1);
    TallyscribeReading reading;
    if (const char* problem = TallyscribeReadingProblem(time, value, reading)) {
      return Refuse(std::string("not a line of a Tallyscribe log (time;reading): ") + problem);
    }
    // A time and a number: no field that needs quotes.
    if constexpr (kEmit) {
      out->append(time);
      *out += ',';
      out->append(value);
    }
  }
  if constexpr (kEmit) out->append(lineEnd_);
  lineSize_ = 0;
  ++lines_;
  return true;
}

bool CsvConverter::Finish() {
  if (failed_) return false;
  const bool inside = oddByte_ >= 0 || highSurrogate_ != 0 || sawCr_ || lineSize_ > 0;
  if (lines_ == 0 && !inside) {
    failed_ = true;
    error_ = "the file is empty";
    return false;
  }
  // A file in an 8-bit encoding reads as UTF-16 without a single CR LF.
  if (lines_ == 0)
    return Refuse("no line end in the whole file; is it a UTF-16LE file of the suite?");
  if (oddByte_ >= 0) return Refuse("not UTF-16LE text (an odd number of bytes)");
  if (inside) {
    return Refuse("the file ends inside a line (no CR LF after it); is it still being written?");
  }
  return true;
}

}  // namespace lr51::cli
