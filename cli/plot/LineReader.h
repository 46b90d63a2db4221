#pragma once
// Turns the bytes of the file into UTF-8 lines: UTF-16LE files of the tools through the
// converter of lr51 convert, UTF-8 ones as they are.

#include <fstream>
#include <string>

#include "cli/CsvConvert.h"

namespace lr51::plot {

class LineReader {
 public:
  explicit LineReader(const std::string& path) : in_(path, std::ios::binary) {}
  bool Opened() const { return static_cast<bool>(in_); }
  const std::string& Error() const { return error_; }

  // The next line without its line end; false at the end of the file or a fault (Error()).
  bool Next(std::string& line);

 private:
  bool Fill();

  std::ifstream in_;
  cli::CsvConverter converter_{cli::LineEnd::kLf};
  std::string text_;
  std::size_t at_ = 0;
  bool first_ = true;
  bool wide_ = false;
  bool done_ = false;
  std::string error_;
};

}  // namespace lr51::plot
