// Any file given to `lr51 convert`: the converter reads it in pieces of whatever size a
// read returns, so where the pieces are cut must never change what it makes of the file:
// the text, the verdict, the line count, the format and the message. Every refusal but
// that of an empty file names the line where the file fails, which is the line after
// the last one converted.
//
// The first two input bytes choose the cuts (a seed for the piece sizes, pieces of 0 to 7
// bytes with now and then a longer one) and, by the top bit, the line end of the text
// made (CR LF, else a line feed); the rest is the file.

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "cli/convert/CsvConvert.h"

namespace {

using lr51::cli::CsvConverter;
using lr51::cli::LineEnd;
using lr51::cli::LineEndText;
using lr51::cli::SourceFormat;

void Check(bool condition) {
  if (!condition) std::abort();
}

struct Result {
  bool ok = false;
  std::string out;
  std::uint64_t lines = 0;
  SourceFormat format = SourceFormat::kUnknown;
  std::string error;
};

// Piece sizes from a seed.
class Cuts {
 public:
  explicit Cuts(std::uint32_t seed) : state_((seed * 2654435761u) | 1) {}  // never 0
  std::size_t Next() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return (state_ & 0x70) == 0 ? state_ >> 24 : state_ & 7;
  }

 private:
  std::uint32_t state_;
};

// As the convert command feeds it: piece after piece until one is refused, Finish only
// after the last; `whole` feeds the file in one piece.
Result Convert(std::string_view file, std::uint32_t seed, bool whole, LineEnd lineEnd) {
  CsvConverter converter(lineEnd);
  Result r;
  const auto feed = [&](std::string_view piece) {
    std::string out;
    const bool fed = converter.Feed(piece, out);
    // Only whole lines leave the converter.
    Check(out.empty() || out.ends_with(LineEndText(lineEnd)));
    r.out += out;
    return fed;
  };
  bool fed = true;
  if (whole) {
    fed = feed(file);
  } else {
    Cuts cuts(seed);
    for (std::size_t at = 0, size = 0; fed && at < file.size(); at += size) {
      size = cuts.Next();
      fed = feed(file.substr(at, size));
    }
  }
  r.ok = fed && converter.Finish();
  r.lines = converter.Lines();
  r.format = converter.Format();
  r.error = converter.Error();
  return r;
}

// CR LF as UTF-16LE code units.
std::uint64_t CountLineEnds(std::string_view file) {
  std::uint64_t n = 0;
  for (std::size_t i = 0; i + 3 < file.size(); i += 2) {
    if (file.substr(i, 4) == std::string_view("\r\0\n\0", 4)) ++n;
  }
  return n;
}

std::uint64_t Count(std::string_view text, std::string_view what) {
  std::uint64_t n = 0;
  for (std::size_t at = text.find(what); at != std::string_view::npos;
       at = text.find(what, at + what.size())) {
    ++n;
  }
  return n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const std::uint32_t seed = data[0] | (data[1] << 8);
  const std::string_view file(reinterpret_cast<const char*>(data) + 2, size - 2);

  const LineEnd lineEnd = (seed & 0x8000) != 0 ? LineEnd::kCrLf : LineEnd::kLf;
  const Result whole = Convert(file, seed, true, lineEnd);
  const Result pieces = Convert(file, seed, false, lineEnd);
  Check(pieces.ok == whole.ok);
  Check(pieces.out == whole.out);
  Check(pieces.lines == whole.lines);
  Check(pieces.format == whole.format);
  Check(pieces.error == whole.error);

  // A field never holds a CR or an LF, so every line end of the text ends one converted
  // line, and no other CR or LF is in it.
  Check(Count(whole.out, LineEndText(lineEnd)) == whole.lines);
  Check(Count(whole.out, "\n") == whole.lines);
  Check(Count(whole.out, "\r") == (lineEnd == LineEnd::kCrLf ? whole.lines : 0));
  if (whole.ok) {
    Check(whole.error.empty());
    Check(whole.format != SourceFormat::kUnknown);
    Check(whole.lines == CountLineEnds(file));
    Check(file.ends_with(std::string_view("\r\0\n\0", 4)));
  } else if (file.empty()) {
    Check(whole.error == "the file is empty");
  } else {
    const std::string where = "line " + std::to_string(whole.lines + 1) + ": ";
    Check(whole.error.starts_with(where) && whole.error.size() > where.size());
  }
  return 0;
}
