#include "cli/CsvConvert.h"

#include <vector>

namespace lr51::cli {
namespace {

constexpr char kExportHeader[] = "\"Value\",\"Count\",\"Timestamp\",\"%\"";
// No line of either format comes near this; a longer one is no such file.
constexpr std::size_t kLongestLine = 64 * 1024;

void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// RFC 4180: quoted when it holds a comma or a quote, or when `alwaysQuote`.
void AppendField(std::string& out, std::string_view field, bool alwaysQuote) {
  const bool quote = alwaysQuote || field.find_first_of(",\"") != std::string_view::npos;
  if (!quote) {
    out.append(field);
    return;
  }
  out += '"';
  for (const char c : field) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
}

// The fields of a line of quoted fields joined by commas; false when it is not one.
bool SplitQuoted(std::string_view line, std::vector<std::string_view>& fields) {
  fields.clear();
  std::size_t i = 0;
  for (;;) {
    if (i >= line.size() || line[i] != '"') return false;
    const std::size_t close = line.find('"', i + 1);
    if (close == std::string_view::npos) return false;
    fields.push_back(line.substr(i + 1, close - i - 1));
    i = close + 1;
    if (i == line.size()) return true;
    if (line[i] != ',') return false;
    ++i;
  }
}

bool AllDigits(std::string_view text) {
  if (text.empty()) return false;
  for (const char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

}  // namespace

bool CsvConverter::Refuse(const std::string& what) {
  failed_ = true;
  error_ = "line " + std::to_string(lines_ + 1) + ": " + what;
  return false;
}

bool CsvConverter::Feed(std::string_view bytes, std::string& out) {
  if (failed_) return false;
  std::size_t i = 0;
  if (oddByte_ >= 0 && !bytes.empty()) {
    const auto unit = static_cast<char16_t>(oddByte_ | (static_cast<unsigned char>(bytes[0]) << 8));
    oddByte_ = -1;
    i = 1;
    if (!Unit(unit, out)) return false;
  }
  for (; i + 1 < bytes.size(); i += 2) {
    const auto unit = static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                            (static_cast<unsigned char>(bytes[i + 1]) << 8));
    if (!Unit(unit, out)) return false;
  }
  if (i < bytes.size()) oddByte_ = static_cast<unsigned char>(bytes[i]);
  return true;
}

bool CsvConverter::Unit(char16_t unit, std::string& out) {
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
    return EndLine(out);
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
  AppendUtf8(line_, c);
  if (line_.size() > kLongestLine) return Refuse("a line longer than either file format has");
  return true;
}

bool CsvConverter::EndLine(std::string& out) {
  if (format_ == SourceFormat::kUnknown) {
    if (line_ == kExportHeader) {
      format_ = SourceFormat::kDerezaroriExport;
    } else if (AllDigits(line_)) {
      format_ = SourceFormat::kTallyscribeLog;
    } else {
      return Refuse(
          "neither a Tallyscribe log (the stage on line 1) nor a Derezarori export "
          "(the header \"Value\",\"Count\",\"Timestamp\",\"%\")");
    }
  }
  std::string converted;
  if (format_ == SourceFormat::kDerezaroriExport) {
    std::vector<std::string_view> fields;
    if (!SplitQuoted(line_, fields))
      return Refuse("not a line of quoted fields of a Derezarori export");
    for (std::size_t f = 0; f < fields.size(); ++f) {
      if (f > 0) converted += ',';
      AppendField(converted, fields[f], true);
    }
  } else if (lines_ == 0) {
    AppendField(converted, line_, false);
  } else {
    const auto semicolon = line_.find(';');
    if (semicolon == std::string::npos || line_.find(';', semicolon + 1) != std::string::npos) {
      return Refuse("not a line of a Tallyscribe log (time;reading)");
    }
    AppendField(converted, std::string_view(line_).substr(0, semicolon), false);
    converted += ',';
    AppendField(converted, std::string_view(line_).substr(semicolon + 1), false);
  }
  out += converted;
  out += lineEnd_;
  line_.clear();
  ++lines_;
  return true;
}

bool CsvConverter::Finish() {
  if (failed_) return false;
  const bool inside = oddByte_ >= 0 || highSurrogate_ != 0 || sawCr_ || !line_.empty();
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
