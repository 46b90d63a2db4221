#pragma once
// Turns the bytes of the file into UTF-8 lines: UTF-16LE files of the tools through the
// converter of lr51 convert, UTF-8 ones as they are. Only a regular file is read (see
// InputFile), and no line is longer than the converter allows, so a file of zeros or a
// line without an end cannot grow the reader.

#include <optional>
#include <string>

#include "cli/convert/CsvConvert.h"
#include "shell/files/InputFile.h"

namespace lr51::plot {

class LineReader {
 public:
  explicit LineReader(const std::string& path);
  // False with the reason in Error() ("it is a folder, not a file").
  bool Opened() const { return file_.has_value(); }
  const std::string& Error() const { return error_; }

  // The next line without its line end; false at the end of the file or a fault (Error()).
  bool Next(std::string& line);

 private:
  bool Fill();
  bool Refuse(const std::string& what);

  std::string error_;  // before file_, whose open fills it
  std::optional<InputFile> file_;
  cli::CsvConverter converter_{cli::LineEnd::kLf};
  std::string text_;
  std::size_t at_ = 0;
  std::uint64_t lines_ = 0;  // returned so far
  bool first_ = true;
  bool wide_ = false;
  bool done_ = false;
};

}  // namespace lr51::plot
