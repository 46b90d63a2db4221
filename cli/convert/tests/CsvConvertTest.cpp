// The converter of the suite's UTF-16LE files: every line and field kept, the file
// refused where it is not one of the two formats.

#include <gtest/gtest.h>

#include <vector>

#include "cli/convert/CsvConvert.h"

namespace lr51::cli {
namespace {

// What Tallyscribe's and Derezarori's file classes write: UTF-16LE, no mark, CR LF.
std::string Utf16Le(const std::u16string& text) {
  std::string bytes;
  for (const char16_t u : text) {
    bytes += static_cast<char>(u & 0xFF);
    bytes += static_cast<char>(u >> 8);
  }
  return bytes;
}

std::string Convert(const std::string& bytes, std::size_t piece = 0, std::string* error = nullptr,
                    LineEnd lineEnd = LineEnd::kLf) {
  CsvConverter converter(lineEnd);
  std::string out;
  bool ok = true;
  if (piece == 0) piece = bytes.size() + 1;
  for (std::size_t i = 0; ok && i < bytes.size(); i += piece) {
    ok = converter.Feed(std::string_view(bytes).substr(i, piece), out);
  }
  ok = ok && converter.Finish();
  if (error) *error = ok ? "" : converter.Error();
  return ok ? out : "";
}

// RFC 4180 read back: the lines and their fields, quotes removed, doubled quotes undone;
// a line ends in a line feed or CR LF.
std::vector<std::vector<std::string>> ReadCsv(const std::string& csv) {
  std::vector<std::vector<std::string>> rows(1, std::vector<std::string>(1));
  bool quoted = false;
  for (std::size_t i = 0; i < csv.size(); ++i) {
    const char c = csv[i];
    if (quoted) {
      if (c == '"' && i + 1 < csv.size() && csv[i + 1] == '"') {
        rows.back().back() += '"';
        ++i;
      } else if (c == '"') {
        quoted = false;
      } else {
        rows.back().back() += c;
      }
    } else if (c == '"') {
      quoted = true;
    } else if (c == ',') {
      rows.back().emplace_back();
    } else if (c == '\r' && i + 1 < csv.size() && csv[i + 1] == '\n') {
      ++i;
      rows.emplace_back(1);
    } else if (c == '\n') {
      rows.emplace_back(1);
    } else {
      rows.back().back() += c;
    }
  }
  rows.pop_back();  // after the last line end
  return rows;
}

// The inverse of the conversion: the fields written back in the source's own format.
std::string BackToLog(const std::vector<std::vector<std::string>>& rows) {
  std::u16string text;
  for (const auto& row : rows) {
    for (std::size_t f = 0; f < row.size(); ++f) {
      if (f > 0) text += u';';
      text += std::u16string(row[f].begin(), row[f].end());
    }
    text += u"\r\n";
  }
  return Utf16Le(text);
}

std::string BackToExport(const std::vector<std::vector<std::string>>& rows) {
  std::u16string text;
  for (const auto& row : rows) {
    for (std::size_t f = 0; f < row.size(); ++f) {
      if (f > 0) text += u',';
      text += u'"' + std::u16string(row[f].begin(), row[f].end()) + u'"';
    }
    text += u"\r\n";
  }
  return Utf16Le(text);
}

const std::u16string kLog =
    u"3\r\n"
    u"23:59:59.998;1234\r\n"
    u"23:59:59.999;0\r\n"
    u"00:00:00.000;65535\r\n";

// Saved twice into one file: two tables, each with its header.
const std::u16string kExport =
    u"\"Value\",\"Count\",\"Timestamp\",\"%\"\r\n"
    u"\"512\",\"3\",\"05.03.2024 07:08:09 012\",\"0.750\"\r\n"
    u"\"Value\",\"Count\",\"Timestamp\",\"%\"\r\n"
    u"\"7\",\"400\",\"05.03.2024 07:08:10 000\",\"100.000\"\r\n";

TEST(CsvConvert, TallyscribeLogKeepsEveryLineAndFieldAndRoundTripsByteForByte) {
  const std::string source = Utf16Le(kLog);
  const std::string csv = Convert(source);
  EXPECT_EQ(csv,
            "3\n"
            "23:59:59.998,1234\n"
            "23:59:59.999,0\n"
            "00:00:00.000,65535\n");
  EXPECT_EQ(BackToLog(ReadCsv(csv)), source);
  const std::string crlf = Convert(source, 0, nullptr, LineEnd::kCrLf);
  EXPECT_EQ(crlf,
            "3\r\n"
            "23:59:59.998,1234\r\n"
            "23:59:59.999,0\r\n"
            "00:00:00.000,65535\r\n");
  EXPECT_EQ(BackToLog(ReadCsv(crlf)), source);
}

TEST(CsvConvert, DerezaroriExportKeepsBothTablesAndRoundTripsByteForByte) {
  const std::string source = Utf16Le(kExport);
  // With CR LF the file's own lines in UTF-8; by default with a line feed alone.
  const std::string crlf = Convert(source, 0, nullptr, LineEnd::kCrLf);
  EXPECT_EQ(crlf, std::string(kExport.begin(), kExport.end()));
  std::string lf = crlf;
  for (auto at = lf.find('\r'); at != std::string::npos; at = lf.find('\r', at)) lf.erase(at, 1);
  const std::string csv = Convert(source);
  EXPECT_EQ(csv, lf);
  EXPECT_EQ(ReadCsv(csv), ReadCsv(crlf));
  const auto rows = ReadCsv(csv);
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows[1], (std::vector<std::string>{"512", "3", "05.03.2024 07:08:09 012", "0.750"}));
  EXPECT_EQ(BackToExport(rows), source);
}

TEST(CsvConvert, LogWithoutReadingsAndExportRowsWithoutTimeOrShare) {
  EXPECT_EQ(Convert(Utf16Le(u"5\r\n")), "5\n");
  // Derezarori writes no time stamp where the time cannot be told, and "-" for the share
  // of a run without readings.
  const std::u16string rows =
      u"\"Value\",\"Count\",\"Timestamp\",\"%\"\r\n"
      u"\"0\",\"18446744073709551615\",\"\",\"-\"\r\n"
      u"\"65535\",\"1\",\"31.12.2024 23:59:59 999\",\"100.000\"\r\n";
  EXPECT_EQ(Convert(Utf16Le(rows), 0, nullptr, LineEnd::kCrLf),
            std::string(rows.begin(), rows.end()));
}

TEST(CsvConvert, SameResultWhateverThePiecesTheFileIsReadIn) {
  const std::string source = Utf16Le(kExport);
  const std::string whole = Convert(source);
  ASSERT_FALSE(whole.empty());
  // Characters beyond the BMP come in two code units, which a piece may part: the line is
  // refused as a row, never as broken text.
  const std::string wide = Utf16Le(kExport + u"\"\u00B5\",\"\U0001F600\",\"x\",\"y\"\r\n");
  for (std::size_t piece = 1; piece <= 7; ++piece) {
    EXPECT_EQ(Convert(source, piece), whole) << piece;
    std::string error;
    EXPECT_EQ(Convert(wide, piece, &error), "") << piece;
    EXPECT_EQ(error, "line 5: not a row of a Derezarori export: no value from 0 to 65535") << piece;
  }
}

struct Bad {
  const char* what;
  std::string bytes;
  std::string error;
};

// Line 2 of a log made of `count` times `unit` and then CR LF.
std::string LogWithLongLine(const std::u16string& unit, std::size_t count) {
  std::u16string line;
  for (std::size_t i = 0; i < count; ++i) line += unit;
  return Utf16Le(u"3\r\n" + line + u"\r\n");
}

// An export of one row.
std::string ExportRow(const std::u16string& row) {
  return Utf16Le(u"\"Value\",\"Count\",\"Timestamp\",\"%\"\r\n" + row + u"\r\n");
}

const std::string kNoReading =
    "line 2: not a line of a Tallyscribe log (time;reading): no reading from 0 to 65535 after "
    "the time";
const std::string kNoTime =
    "line 2: not a line of a Tallyscribe log (time;reading): no time of day (HH:MM:SS.mmm) before "
    "the reading";
const std::string kNoStamp =
    "line 2: not a row of a Derezarori export: no time stamp (DD.MM.YYYY HH:MM:SS mmm)";
const std::string kNoShare =
    "line 2: not a row of a Derezarori export: no percentage (0.000 to 100.000)";

TEST(CsvConvert, RefusesWhatIsNotOneOfTheTwoFilesAndSaysWhere) {
  const Bad rows[] = {
      {"empty", "", "the file is empty"},
      {"odd byte count", Utf16Le(u"3\r\n") + "x",
       "line 2: not UTF-16LE text (an odd number of bytes)"},
      {"no line end at the end", Utf16Le(u"3\r\n12:00:00.000;5"),
       "line 2: the file ends inside a line (no CR LF after it); is it still being written?"},
      {"UTF-8 instead of UTF-16", "3\r\n12:00:00.000;5\r\n",
       "line 1: no line end in the whole file; is it a UTF-16LE file of the suite?"},
      {"binary", std::string("3\x00\x01\x00\r\x00\n\x00", 8),
       "line 1: a control character; is this a UTF-16LE file of the suite?"},
      {"line feed alone", Utf16Le(u"3\n"), "line 1: a line feed without a carriage return"},
      {"carriage return alone", Utf16Le(u"3\r4\r\n"),
       "line 1: a carriage return without a line feed"},
      {"lone surrogate", Utf16Le(u"3\r\n") + std::string("\x00\xD8\x33\x00", 4),
       "line 2: not UTF-16LE text (a lone surrogate)"},
      {"some other file", Utf16Le(u"time;value\r\n"),
       "line 1: neither a Tallyscribe log (the stage on line 1) nor a Derezarori export (the "
       "header "
       "\"Value\",\"Count\",\"Timestamp\",\"%\")"},
      {"log line without its separator", Utf16Le(u"3\r\n12:00:00.000;5\r\n12:00:00.001\r\n"),
       "line 3: not a line of a Tallyscribe log (time;reading)"},
      {"log line with two separators", Utf16Le(u"3\r\n1;2;3\r\n"),
       "line 2: not a line of a Tallyscribe log (time;reading)"},
      {"export line not quoted", Utf16Le(u"\"Value\",\"Count\",\"Timestamp\",\"%\"\r\n512,3\r\n"),
       "line 2: not a line of quoted fields of a Derezarori export"},
      // A line of a log is a time of day and a reading, as lr51 plot reads it; nothing
      // else passes as one (a field of its own comma or quote included).
      {"no stage", Utf16Le(u"6\r\n"), "line 1: not the stage of a Tallyscribe log (0 to 5)"},
      {"time past midnight", Utf16Le(u"3\r\n99:99:99.999;5\r\n"),
       "line 2: not a line of a Tallyscribe log (time;reading): no time of day (HH:MM:SS.mmm) "
       "before the reading"},
      {"minute 60", Utf16Le(u"3\r\n12:60:00.000;5\r\n"), kNoTime},
      {"time with a dash", Utf16Le(u"3\r\n12:00-00.000;5\r\n"), kNoTime},
      {"time with a letter", Utf16Le(u"3\r\n12:00:00.00x;5\r\n"), kNoTime},
      {"second 60", Utf16Le(u"3\r\n12:00:60.000;5\r\n"), kNoTime},
      {"time with a sign", Utf16Le(u"3\r\n+1:00:00.000;5\r\n"),
       "line 2: not a line of a Tallyscribe log (time;reading): no time of day (HH:MM:SS.mmm) "
       "before the reading"},
      {"time without milliseconds", Utf16Le(u"3\r\n12:00:00;5\r\n"),
       "line 2: not a line of a Tallyscribe log (time;reading): no time of day (HH:MM:SS.mmm) "
       "before the reading"},
      {"nan", Utf16Le(u"3\r\n12:00:00.000;nan\r\n"), kNoReading},
      {"inf", Utf16Le(u"3\r\n12:00:00.000;inf\r\n"), kNoReading},
      {"above the range", Utf16Le(u"3\r\n12:00:00.000;65536\r\n"), kNoReading},
      {"no reading", Utf16Le(u"3\r\n12:00:00.000;\r\n"), kNoReading},
      {"byte-order mark inside a line", Utf16Le(u"3\r\n12:00:00.000;\uFEFF5\r\n"), kNoReading},
      {"a quote", Utf16Le(u"3\r\n12:00:00.000;a\"b\r\n"), kNoReading},
      {"a comma", Utf16Le(u"3\r\n12:00:00.000;1,2\r\n"), kNoReading},
      {"export row of three fields",
       Utf16Le(u"\"Value\",\"Count\",\"Timestamp\",\"%\"\r\n\"1\",\"2\",\"\"\r\n"),
       "line 2: not a row of a Derezarori export (four quoted fields)"},
      {"export value", ExportRow(u"\"65536\",\"1\",\"\",\"-\""),
       "line 2: not a row of a Derezarori export: no value from 0 to 65535"},
      {"export count", ExportRow(u"\"5\",\"-1\",\"\",\"-\""),
       "line 2: not a row of a Derezarori export: no count"},
      {"export count beyond 64 bits", ExportRow(u"\"5\",\"18446744073709551616\",\"\",\"-\""),
       "line 2: not a row of a Derezarori export: no count"},
      {"export month 13", ExportRow(u"\"5\",\"1\",\"05.13.2024 07:08:09 012\",\"-\""),
       "line 2: not a row of a Derezarori export: no time stamp (DD.MM.YYYY HH:MM:SS mmm)"},
      {"export day 0", ExportRow(u"\"5\",\"1\",\"00.03.2024 07:08:09 012\",\"-\""), kNoStamp},
      {"export day 32", ExportRow(u"\"5\",\"1\",\"32.03.2024 07:08:09 012\",\"-\""), kNoStamp},
      {"export month 0", ExportRow(u"\"5\",\"1\",\"05.00.2024 07:08:09 012\",\"-\""), kNoStamp},
      {"export second 60", ExportRow(u"\"5\",\"1\",\"05.03.2024 07:08:60 012\",\"-\""), kNoStamp},
      {"export hour 24", ExportRow(u"\"5\",\"1\",\"05.03.2024 24:08:09 012\",\"-\""),
       "line 2: not a row of a Derezarori export: no time stamp (DD.MM.YYYY HH:MM:SS mmm)"},
      {"export share nan", ExportRow(u"\"5\",\"1\",\"\",\"nan\""), kNoShare},
      {"export share above 100 %", ExportRow(u"\"5\",\"1\",\"\",\"100.001\""), kNoShare},
      {"line longer than 64 KiB of UTF-8", LogWithLongLine(u"7", 64 * 1024 + 1),
       "line 2: a line longer than either file format has"},
      // Read in one piece, a line far beyond the bound is never held beyond it.
      {"line of a megabyte", LogWithLongLine(u"7", 1 << 20),
       "line 2: a line longer than either file format has"},
      // Characters beyond the BMP arrive as surrogate pairs; the bound holds for them too,
      // else a file of them without a line end grows the line without limit.
      {"line longer than 64 KiB of 4-byte UTF-8", LogWithLongLine(u"\U0001F600", 16 * 1024 + 1),
       "line 2: a line longer than either file format has"},
  };
  for (const Bad& row : rows) {
    std::string error;
    EXPECT_EQ(Convert(row.bytes, 0, &error), "") << row.what;
    EXPECT_EQ(error, row.error) << row.what;
  }
}

}  // namespace
}  // namespace lr51::cli
