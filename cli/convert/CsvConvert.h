#pragma once
// Turns the suite's two text files (UTF-16LE without byte-order mark, CR LF after every
// line) into RFC 4180 CSV in UTF-8, line for line and field for field:
//   - a Tallyscribe log: line 1 (the stage) stays a line of one field; every further line
//     "time;reading" becomes the two fields "time,reading";
//   - a Derezarori export: every line of quoted fields keeps its fields and its quotes;
//     an export saved twice into one file keeps both header lines.
// Only the encoding, the separator and the line end change: field texts are copied as
// they are. Every line is checked as lr51 plot checks it (cli/text/SuiteLines.h), so no
// field holds a comma or a quote of its own. Lines end as asked: a line feed, or CR LF
// as in RFC 4180.
// Whatever is not one of the two formats is refused with the line where it fails.
// The converter works on pieces of any size, so a log of any length takes little memory.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "cli/text/LineEnd.h"

namespace lr51::cli {

enum class SourceFormat { kUnknown, kTallyscribeLog, kDerezaroriExport };

class CsvConverter {
 public:
  explicit CsvConverter(LineEnd lineEnd);

  // Converts the next bytes of the file, appending whole lines to `out`. False at the
  // first fault; Error() says what and where.
  bool Feed(std::string_view bytes, std::string& out);
  // The same checks without the text: for a pass that only finds whether the file
  // converts.
  bool Check(std::string_view bytes);
  // After the last piece: false when the file is empty or does not end with a line end.
  bool Finish();

  SourceFormat Format() const { return format_; }
  const std::string& Error() const { return error_; }
  std::uint64_t Lines() const { return lines_; }

 private:
  template <bool kEmit>
  bool Take(std::string_view bytes, std::string* out);
  template <bool kEmit>
  bool Unit(char16_t unit, std::string* out);
  // Every character of a line goes through here, so no line outgrows the bound.
  bool Append(char32_t c);
  template <bool kEmit>
  bool EndLine(std::string* out);
  bool Refuse(const std::string& what);

  const std::string_view lineEnd_;
  SourceFormat format_ = SourceFormat::kUnknown;
  std::string error_;
  std::vector<char> line_;  // UTF-8 of the line being read, lineSize_ of it so far
  std::size_t lineSize_ = 0;
  std::uint64_t lines_ = 0;
  int oddByte_ = -1;  // the first byte of a code unit whose second is still to come
  char16_t highSurrogate_ = 0;
  bool sawCr_ = false;
  bool failed_ = false;
};

}  // namespace lr51::cli
