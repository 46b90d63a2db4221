// The CSV form of the list: exact bytes, appending, and what a refused write leaves.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <QFile>
#include <QTemporaryDir>
#include <clocale>
#include <csignal>
#include <vector>

#include "Derezarori/CHistogramListModel.h"
#include "Derezarori/HistogramExport.h"
#include "shell/lines/testing/FileSizeLimit.h"

namespace lr51 {
namespace {

// 2024-03-05 07:08:09.012 in Berlin.
constexpr std::int64_t kMorningMs = 1709618889012;

QByteArray Utf16le(const QString& text) {
  QByteArray bytes;
  for (QChar c : text) {
    bytes.append(static_cast<char>(c.unicode() & 0xFF));
    bytes.append(static_cast<char>(c.unicode() >> 8));
  }
  return bytes;
}

QByteArray ReadAll(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  return file.readAll();
}

class ExportTest : public ::testing::Test {
 protected:
  // The C library's locale as the environment names it, as in the programs.
  ExportTest() { std::setlocale(LC_ALL, ""); }
  ~ExportTest() override { std::setlocale(LC_ALL, "C"); }

  void Fill(std::vector<HistogramRow> rows, std::uint64_t runCount) {
    model.Refresh(rows, runCount);
  }

  TableExport Export(const QString& path) {
    CLineFile file;
    file.fileName = path;
    file.Open();
    const TableExport result = ExportTable(file, model);
    file.Close();
    return result;
  }

  QString Path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }

  QTemporaryDir dir;
  CHistogramListModel model;
  const QString header = QStringLiteral("\"Value\",\"Count\",\"Timestamp\",\"%\"\r\n");
};

TEST_F(ExportTest, OneBinGivesExactlyTwoLinesOfTwoByteCharacters) {
  Fill({{512, {3, kMorningMs}}}, 400);
  const TableExport result = Export(Path("one.csv"));
  EXPECT_TRUE(result.complete);
  EXPECT_EQ(result.linesWritten, 2);
  const QByteArray expected =
      Utf16le(header + QStringLiteral("\"512\",\"3\",\"05.03.2024 07:08:09 012\",\"0.750\"\r\n"));
  EXPECT_EQ(ReadAll(Path("one.csv")), expected);
}

TEST_F(ExportTest, RowsInListOrderAndAnExistingFileKeepsItsContent) {
  const QString path = Path("kept.csv");
  {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(Utf16le(QStringLiteral("earlier\r\n")));
  }
  Fill({{0, {1, kMorningMs}}, {7, {2, kMorningMs}}, {65535, {1, kMorningMs}}}, 4);
  ASSERT_TRUE(Export(path).complete);
  ASSERT_TRUE(Export(path).complete);
  const QString table = header + QStringLiteral(
                                     "\"0\",\"1\",\"05.03.2024 07:08:09 012\",\"25.000\"\r\n"
                                     "\"7\",\"2\",\"05.03.2024 07:08:09 012\",\"50.000\"\r\n"
                                     "\"65535\",\"1\",\"05.03.2024 07:08:09 012\",\"25.000\"\r\n");
  EXPECT_EQ(ReadAll(path), Utf16le(QStringLiteral("earlier\r\n") + table + table));
}

// Regression: counts were 32 bits and one read 2^32 + 5 times was exported as 5. A count
// below 2^32 keeps its text; the percentage is taken from the whole count.
TEST_F(ExportTest, CountsBeyond32BitsAreWrittenWhole) {
  const auto row = [](std::uint16_t value, std::uint64_t count) {
    HistogramRow r{value, {0, kMorningMs}};
    r.bin.hitCount = count;
    return r;
  };
  constexpr std::uint64_t kBeyond = (std::uint64_t{1} << 32) + 5;
  Fill({row(100, 0xFFFFFFFFu), row(200, kBeyond)}, 4 * kBeyond);
  ASSERT_TRUE(Export(Path("long.csv")).complete);
  const QString expected =
      header + QStringLiteral(
                   "\"100\",\"4294967295\",\"05.03.2024 07:08:09 012\",\"25.000\"\r\n"
                   "\"200\",\"4294967301\",\"05.03.2024 07:08:09 012\",\"25.000\"\r\n");
  EXPECT_EQ(ReadAll(Path("long.csv")), Utf16le(expected));
}

TEST_F(ExportTest, EmptyListGivesTheHeaderOnly) {
  EXPECT_EQ(Export(Path("empty.csv")).linesWritten, 1);
  EXPECT_EQ(ReadAll(Path("empty.csv")), Utf16le(header));
}

// A medium that fills up in the middle of a line: the file ends with the last whole line,
// and no later row follows the gap.
TEST_F(ExportTest, FullMediumLeavesWholeLinesOfTheTableStart) {
  std::vector<HistogramRow> rows;
  for (std::uint16_t v = 0; v < 40; ++v) rows.push_back({v, {1, kMorningMs}});
  Fill(rows, 40);
  const QString path = Path("full.csv");

  rlimit old{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
  const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit small = old;
  small.rlim_cur = 1000;  // inside a data line
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  const TableExport result = Export(path);
  setrlimit(RLIMIT_FSIZE, &old);
  std::signal(SIGXFSZ, oldHandler);

  EXPECT_FALSE(result.complete);
  const QByteArray bytes = ReadAll(path);
  ASSERT_GT(bytes.size(), 0);
  EXPECT_LE(bytes.size(), 1000);
  EXPECT_TRUE(bytes.endsWith(Utf16le(QStringLiteral("\r\n"))));
  EXPECT_EQ(bytes.count(Utf16le(QStringLiteral("\r\n"))), result.linesWritten);
  // What is there is the beginning of the whole table, byte for byte.
  const QString whole = Path("whole.csv");
  ASSERT_TRUE(Export(whole).complete);
  EXPECT_TRUE(ReadAll(whole).startsWith(bytes));
}

TEST(ExportFailureTest, RefusedOrUnopenedFileIsNotComplete) {
  CHistogramListModel model;
  std::vector<HistogramRow> rows{{1, {1, 0}}};
  model.Refresh(rows, 1);
  QTemporaryDir dir;
  {
    CLineFile full;
    full.fileName = dir.filePath(QStringLiteral("full.csv"));
    ASSERT_EQ(full.Open(), 1);
    const FileSizeLimit nothingFits(0);
    ASSERT_TRUE(nothingFits.Ok());
    const TableExport result = ExportTable(full, model);
    EXPECT_FALSE(result.complete);
    EXPECT_EQ(result.linesWritten, 0);
  }
  CLineFile notOpen;
  EXPECT_FALSE(ExportTable(notOpen, model).complete);
}

TEST(CsvLineTest, QuotedFieldsJoinedByCommas) {
  EXPECT_EQ(CsvLine({}), QString());
  EXPECT_EQ(CsvLine({QStringLiteral("%")}), QStringLiteral("\"%\""));
  EXPECT_EQ(CsvLine({QStringLiteral("a b"), QString(), QStringLiteral("1,5")}),
            QStringLiteral("\"a b\",\"\",\"1,5\""));
}

}  // namespace
}  // namespace lr51
