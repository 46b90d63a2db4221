// The hand-over of readings from DataThread to the file: nothing lost, nothing out of
// order, everything written by Finish, refusals counted by the file and not as written.
#include <gtest/gtest.h>

#include <chrono>

#include "Tallyscribe/LogFileNames.h"
#include "Tallyscribe/LogWriter.h"
#include "Tallyscribe/tests/TestFiles.h"

namespace lr51 {
namespace {

using namespace std::chrono_literals;

TEST(LogWriter, EveryReadingInOrderOnceFinished) {
  testing::TempFolder folder;
  CLineFile file;
  file.fileName = QString::fromStdString(folder.File("w.csv"));
  ASSERT_EQ(file.Open(), 1);
  std::atomic<std::uint64_t> written{0};
  const auto start = std::chrono::system_clock::time_point(1741352709s);  // 14:05:09 Berlin
  constexpr int kReadings = 70000;  // more than 16 bits of values, faster than any disk
  std::vector<std::string> expected;
  {
    LogWriter writer(file, written);
    for (int i = 0; i < kReadings; ++i) {
      const auto when = start + std::chrono::milliseconds(i);
      writer.Add(when, static_cast<std::uint16_t>(i));
      expected.push_back(LogLine(when, static_cast<std::uint16_t>(i)));
    }
    writer.Finish();
    EXPECT_EQ(written.load(), static_cast<std::uint64_t>(kReadings));
  }
  file.Close();
  EXPECT_EQ(testing::ReadBytes(folder.File("w.csv")), testing::Utf16Lines(expected));
  EXPECT_EQ(expected[1], "14:05:09.001;1");
  EXPECT_EQ(expected[65536], "14:06:14.536;0");
}

TEST(LogWriter, RefusedLinesAreCountedByTheFileNotAsWritten) {
  CLineFile file;
  file.fileName = QStringLiteral("/dev/full");
  ASSERT_EQ(file.Open(), 1);
  std::atomic<std::uint64_t> written{0};
  {
    LogWriter writer(file, written);
    for (int i = 0; i < 100; ++i) writer.Add(std::chrono::system_clock::now(), 1);
  }  // destruction finishes as Finish does
  EXPECT_EQ(written.load(), 0u);
  EXPECT_EQ(file.FailedLines(), 100u);
}

}  // namespace
}  // namespace lr51
