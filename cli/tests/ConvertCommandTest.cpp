// lr51 convert on files: the converted file appears only when complete, never over an
// existing one, and a refused input leaves nothing at all.

#include <gtest/gtest.h>

#include "cli/tests/CliHarness.h"

namespace lr51::cli {
namespace {

std::string Utf16Le(const std::string& ascii) {
  std::string bytes;
  for (const char c : ascii) {
    bytes += c;
    bytes += '\0';
  }
  return bytes;
}

TEST(ConvertCommand, WritesTheNewFileOrStandardOutput) {
  TempFolder folder;
  WriteFile(folder / "log.csv", Utf16Le("2\r\n14:05:09.042;1234\r\n"));
  CliHarness h;
  CliResult r = h.Run({"convert", folder / "log.csv", "-o", folder / "log-utf8.csv"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(ReadFile(folder / "log-utf8.csv"), "2\r\n14:05:09.042,1234\r\n");
  EXPECT_EQ(folder.Entries(), 2u);  // no temporary file left
  CliHarness toStdout;
  r = toStdout.Run({"convert", folder / "log.csv"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "2\r\n14:05:09.042,1234\r\n");
}

TEST(ConvertCommand, BadInputOrOutputIsRefusedAndNothingIsHalfWritten) {
  TempFolder folder;
  // Good for 1000 lines, then cut inside a line: the fault is found only at the end.
  std::string text = "2\r\n";
  for (int i = 0; i < 1000; ++i) text += "14:05:09.042;1234\r\n";
  WriteFile(folder / "cut.csv", Utf16Le(text + "14:05:09"));
  WriteFile(folder / "good.csv", Utf16Le("1\r\n"));
  WriteFile(folder / "taken.csv", "keep me");
  struct Case {
    std::vector<std::string> args;
    std::string err;
  };
  const Case cases[] = {
      {{"convert", folder / "cut.csv", "-o", folder / "out.csv"},
       "lr51: " + (folder / "cut.csv") +
           ": line 1002: the file ends inside a line (no CR LF after it); is it still being "
           "written?\n"},
      {{"convert", folder / "cut.csv"},
       "lr51: " + (folder / "cut.csv") +
           ": line 1002: the file ends inside a line (no CR LF after it); is it still being "
           "written?\n"},
      {{"convert", folder / "good.csv", "-o", folder / "taken.csv"},
       "lr51: cannot create " + (folder / "taken.csv") + ": File exists\n"},
      {{"convert", folder / "good.csv", "-o", folder / "no/such/folder.csv"},
       "lr51: cannot create " + (folder / "no/such/folder.csv") + ": No such file or directory\n"},
      {{"convert", folder / "absent.csv"},
       "lr51: cannot open " + (folder / "absent.csv") + ": No such file or directory\n"},
  };
  for (const Case& c : cases) {
    CliHarness h;
    const CliResult r = h.Run(c.args);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, c.err);
  }
  EXPECT_EQ(ReadFile(folder / "taken.csv"), "keep me");
  EXPECT_EQ(folder.Entries(), 3u);  // cut.csv, good.csv, taken.csv
}

}  // namespace
}  // namespace lr51::cli
