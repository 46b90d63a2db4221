// lr51 convert on files: the converted file appears only when complete, never over an
// existing one, and a refused input leaves nothing at all.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>

#include "cli/testing/CliHarness.h"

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
  EXPECT_EQ(ReadFile(folder / "log-utf8.csv"), "2\n14:05:09.042,1234\n");
  EXPECT_EQ(folder.Entries().size(), 2u);  // no temporary file left
  CliHarness toStdout;
  r = toStdout.Run({"convert", folder / "log.csv"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "2\n14:05:09.042,1234\n");
}

// "-" is standard input as FILE and standard output as OUT.
TEST(ConvertCommand, DashIsStandardInputAndStandardOutput) {
  TempFolder folder;
  WriteFile(folder / "log.csv", Utf16Le("2\r\n14:05:09.042;1234\r\n"));
  WriteFile(folder / "cut.csv", Utf16Le("2\r\n14:05:09.042;1234\r\n14:05"));
  struct Case {
    std::string input;  // what standard input holds
    std::vector<std::string> args;
    int status;
    std::string out;
    std::string file;  // what out.csv holds afterwards, if it is there
    std::string err;
  };
  const Case cases[] = {
      {"log.csv", {"convert", "-"}, 0, "2\n14:05:09.042,1234\n", "", ""},
      {"log.csv", {"convert", "-", "-o", "-"}, 0, "2\n14:05:09.042,1234\n", "", ""},
      {"log.csv", {"convert", "-", "-o", folder / "out.csv"}, 0, "", "2\n14:05:09.042,1234\n", ""},
      {"cut.csv",
       {"convert", "-", "--output=-"},
       1,
       "",
       "",
       "lr51: standard input: line 3: the file ends inside a line (no CR LF after it); is it "
       "still being written?\n"},
      {"cut.csv",
       {"convert", "-", "-o", folder / "out.csv"},
       1,
       "",
       "",
       "lr51: standard input: line 3: the file ends inside a line (no CR LF after it); is it "
       "still being written?\n"},
  };
  for (const Case& c : cases) {
    CliHarness h;
    const int in = open((folder / c.input).c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(in, 0);
    h.in = in;
    const CliResult r = h.Run(c.args);
    close(in);
    const std::string name = c.input + " " + c.args.back();
    EXPECT_EQ(r.status, c.status) << name;
    EXPECT_EQ(r.out, c.out) << name;
    EXPECT_EQ(r.err, c.err) << name;
    EXPECT_EQ(ReadFile(folder / "out.csv"), c.file) << name;
    std::filesystem::remove(folder / "out.csv");
    EXPECT_EQ(folder.Entries().size(), 2u) << name;  // no file of "-", no temporary one
  }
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
      {{"convert", folder / "good.csv", "-o", folder.Path()},
       "lr51: cannot create " + folder.Path() + ": a folder of that name is there\n"},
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
  EXPECT_EQ(folder.Entries().size(), 3u);  // cut.csv, good.csv, taken.csv
}

}  // namespace
}  // namespace lr51::cli
