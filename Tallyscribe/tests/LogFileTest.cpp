// The log's names and lines, and the checks before a run: every test runs with
// TZ=Europe/Berlin, so the local times below are Berlin's.
#include <gtest/gtest.h>

#include <chrono>

#include "Tallyscribe/LogFileNames.h"
#include "Tallyscribe/LogLine.h"
#include "Tallyscribe/PrepareLogFile.h"
#include "Tallyscribe/tests/TestFiles.h"

namespace lr51 {
namespace {

using namespace std::chrono;
using testing::ReadBytes;
using testing::TempFolder;
using testing::Utf16Lines;

system_clock::time_point Utc(year_month_day day, hours h, minutes m, seconds s,
                             milliseconds ms = milliseconds(0)) {
  return sys_days(day) + h + m + s + ms;
}

struct StampRow {
  system_clock::time_point when;
  const char* stamp;
};

TEST(TimeStamp, LocalTimeOfDayWithThreeDigitMilliseconds) {
  const StampRow rows[] = {
      {Utc(2025y / March / 7, 13h, 5min, 9s, 42ms), "14:05:09.042"},
      {Utc(2025y / March / 7, 13h, 5min, 9s, 0ms), "14:05:09.000"},
      {Utc(2025y / March / 7, 13h, 5min, 9s, 999ms), "14:05:09.999"},
      // Summer time: two hours ahead of UTC.
      {Utc(2025y / July / 1, 12h, 0min, 0s, 7ms), "14:00:00.007"},
      // Across midnight the stamps start again; the file holds no date.
      {Utc(2025y / March / 7, 22h, 59min, 59s, 999ms), "23:59:59.999"},
      {Utc(2025y / March / 7, 23h, 0min, 0s, 0ms), "00:00:00.000"},
  };
  for (const StampRow& row : rows) EXPECT_EQ(TimeStamp(row.when), row.stamp);
  // Below the millisecond nothing is rounded up into the next one.
  EXPECT_EQ(TimeStamp(Utc(2025y / March / 7, 13h, 5min, 9s, 42ms) + microseconds(999)),
            "14:05:09.042");
}

TEST(LogLine, StampSemicolonAndUnsignedReading) {
  const auto when = Utc(2025y / March / 7, 13h, 5min, 10s, 44ms);
  EXPECT_EQ(LogLine(when, 1234), "14:05:10.044;1234");
  EXPECT_EQ(LogLine(when, 0), "14:05:10.044;0");
  EXPECT_EQ(LogLine(when, 0xFFFF), "14:05:10.044;65535");
  EXPECT_EQ(LogLine(when, 7), "14:05:10.044;7");
}

TEST(MakeDateFileName, LocalDateAndTimeWithCsvExtension) {
  EXPECT_EQ(MakeDateFileName(Utc(2025y / March / 7, 13h, 5min, 9s, 900ms)),
            QStringLiteral("2025-03-07_14-05-09.csv"));
  EXPECT_EQ(MakeDateFileName(Utc(2024y / December / 31, 23h, 0min, 0s)),
            QStringLiteral("2025-01-01_00-00-00.csv"));
}

TEST(BuildLogPath, CsvOnlyForNamesWithoutAnyDotAndAlwaysOneSeparator) {
  struct Row {
    const char* folder;
    const char* name;
    const char* path;
  };
  const Row rows[] = {
      {"/data", "run1", "/data/run1.csv"},
      {"/data", "run1.csv", "/data/run1.csv"},
      {"/data", "run1.txt", "/data/run1.txt"},
      {"/data", ".log", "/data/.log"},
      {"/data", "a.b", "/data/a.b"},
      {"/data/", "x", "/data//x.csv"},
      // A dot in a folder part typed into the name also keeps ".csv" away.
      {"/data", "v1.2/x", "/data/v1.2/x"},
      // A backslash is an ordinary character of a file name here.
      {"/data", "a\\b", "/data/a\\b.csv"},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(BuildLogPath(QString::fromLatin1(row.folder), QString::fromLatin1(row.name)),
              QString::fromLatin1(row.path))
        << row.folder << " + " << row.name;
  }
}

class PrepareLogFileTest : public ::testing::Test {
 protected:
  TempFolder folder;
  CLineFile logFile;
};

TEST_F(PrepareLogFileTest, RefusesInOrderAndCreatesNothing) {
  testing::WriteBytes(folder.File("taken.csv"), {'k', 'e', 'e', 'p'});
  testing::WriteBytes(folder.File("plainfile"), {});
  const QString here = QPath(folder);
  const QString missing = here + QStringLiteral("/missing");
  struct Row {
    QString folder;
    QString name;
    const char* caption;
    const char* text;
  };
  const Row rows[] = {
      // Each row breaks its own check and every later one: the first check decides.
      {{}, {}, "Input error", "No storage location was specified."},
      {{}, QStringLiteral("x"), "Input error", "No storage location was specified."},
      {missing, {}, "Input error", "The specified storage path does not exist."},
      {here, {}, "Input error", "No file name was specified."},
      {here, QStringLiteral("taken"), "File error",
       "The specified file already exists. Please change the file name."},
      {here, QStringLiteral("taken.csv"), "File error",
       "The specified file already exists. Please change the file name."},
      // A file passes the folder test, but nothing can be made inside it.
      {here + QStringLiteral("/plainfile"), QStringLiteral("x"), "File error",
       "An unknown file error occurred."},
      {here, QStringLiteral("nosuchsub/x"), "File error", "An unknown file error occurred."},
  };
  for (const Row& row : rows) {
    const PrepareResult result = PrepareLogFile(logFile, row.folder, row.name, 3);
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.caption.toStdString(), row.caption)
        << row.folder.toStdString() << " + " << row.name.toStdString();
    EXPECT_EQ(result.text.toStdString(), row.text);
    EXPECT_EQ(logFile.IsOpen(), 0);
  }
  EXPECT_EQ(folder.Entries(), (std::vector<std::string>{"plainfile", "taken.csv"}));
  EXPECT_EQ(ReadBytes(folder.File("taken.csv")), (std::vector<std::uint8_t>{'k', 'e', 'e', 'p'}));
  EXPECT_TRUE(ReadBytes(folder.File("plainfile")).empty());
}

TEST_F(PrepareLogFileTest, NewFileHoldsTheStageAsItsFirstLine) {
  const PrepareResult result = PrepareLogFile(logFile, QPath(folder), QStringLiteral("run1"), 5);
  ASSERT_TRUE(result.ok);
  EXPECT_EQ(logFile.IsOpen(), 1);
  EXPECT_EQ(logFile.fileName, QPath(folder) + QStringLiteral("/run1.csv"));
  logFile.Close();
  EXPECT_EQ(ReadBytes(folder.File("run1.csv")),
            (std::vector<std::uint8_t>{0x35, 0x00, 0x0D, 0x00, 0x0A, 0x00}));
}

TEST_F(PrepareLogFileTest, FileStillOpenIsClosedAndNeverWrittenAgain) {
  ASSERT_TRUE(PrepareLogFile(logFile, QPath(folder), QStringLiteral("first"), 1).ok);
  ASSERT_TRUE(PrepareLogFile(logFile, QPath(folder), QStringLiteral("second"), 2).ok);
  logFile.WriteLine(u"14:05:09.000;7");
  logFile.Close();
  EXPECT_EQ(ReadBytes(folder.File("first.csv")), Utf16Lines({"1"}));
  EXPECT_EQ(ReadBytes(folder.File("second.csv")), Utf16Lines({"2", "14:05:09.000;7"}));
  // The first file's lock went with it: another writer may open it now.
  CLineFile other;
  other.fileName = QPath(folder) + QStringLiteral("/first.csv");
  EXPECT_EQ(other.Open(), 1);
}

TEST_F(PrepareLogFileTest, FolderEndingInSeparatorWorksLikeOneWithout) {
  ASSERT_TRUE(PrepareLogFile(logFile, QPath(folder) + u'/', QStringLiteral("x"), 0).ok);
  logFile.Close();
  EXPECT_EQ(ReadBytes(folder.File("x.csv")), Utf16Lines({"0"}));
}

}  // namespace
}  // namespace lr51
