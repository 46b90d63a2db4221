#include <gtest/gtest.h>

#include <sys/stat.h>

#include <QFile>
#include <QTemporaryDir>
#include <fstream>
#include <iterator>
#include <vector>

#include "shell/CVersionInfo.h"

namespace lr51 {
namespace {

using Bytes = std::vector<char>;

Bytes ReadBytes(const char* path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

QString WriteFile(const QTemporaryDir& dir, const char* name, const Bytes& bytes) {
  const QString path = dir.filePath(QString::fromLatin1(name));
  std::ofstream out(path.toStdString(), std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return path;
}

TEST(VersionTextTest, ProgramWithRecordGivesItsFileVersion) {
  CVersionInfo info;
  ASSERT_TRUE(info.Load(QStringLiteral(LR51_VERSION_PROBE)));
  EXPECT_EQ(info.VersionText(), QStringLiteral("1.0.4.0"));
  EXPECT_EQ(info.VersionText(QStringLiteral("Version: ")), QStringLiteral("Version: 1.0.4.0"));
  EXPECT_EQ(info.Path(), QStringLiteral(LR51_VERSION_PROBE));
}

TEST(VersionTextTest, PartsAbove32767ArePrintedPositive) {
  CVersionInfo info;
  ASSERT_TRUE(info.Load(QStringLiteral(LR51_VERSION_PROBE_HIGH)));
  EXPECT_EQ(info.VersionText(), QStringLiteral("40000.65535.32768.1"));
}

TEST(VersionTextTest, RunningProgramWithoutRecordIsUnknown) {
  CVersionInfo info;  // construction loads the running program: this test has no record
  EXPECT_EQ(info.VersionText(), QStringLiteral("Unbekannt"));
  EXPECT_EQ(info.VersionText(QStringLiteral("Version: ")), QStringLiteral("Version: Unbekannt"));
  EXPECT_TRUE(info.Path().endsWith(QStringLiteral("shell_core_tests")))
      << info.Path().toStdString();
}

TEST(VersionTextTest, LoadingAFileWithoutRecordDropsThePreviousOne) {
  CVersionInfo info;
  ASSERT_TRUE(info.Load(QStringLiteral(LR51_VERSION_PROBE)));
  EXPECT_FALSE(info.Load(QStringLiteral("/nonexistent/program")));
  EXPECT_EQ(info.VersionText(), QStringLiteral("Unbekannt"));
}

// Files from outside: whatever they hold, the answer is a version or "Unbekannt", never
// a crash or a read past the file (the sanitizer build watches the reads).
TEST(VersionTextTest, DamagedOrForeignFilesAreUnknown) {
  const Bytes probe = ReadBytes(LR51_VERSION_PROBE);
  ASSERT_GT(probe.size(), 64u);
  QTemporaryDir dir;
  const auto with = [&probe](std::size_t at, std::initializer_list<unsigned char> bytes) {
    Bytes copy = probe;
    std::size_t i = at;
    for (unsigned char b : bytes) copy.at(i++) = static_cast<char>(b);
    return copy;
  };
  struct Case {
    const char* name;
    Bytes bytes;
  };
  const Case cases[] = {
      {"empty", {}},
      {"text", {'a', ';', '1', '\r', '\n'}},
      {"elf_magic_only", {'\x7F', 'E', 'L', 'F'}},
      {"header_only", Bytes(probe.begin(), probe.begin() + 64)},
      {"cut_in_half", Bytes(probe.begin(), probe.begin() + static_cast<long>(probe.size() / 2))},
      {"cut_before_last_byte", Bytes(probe.begin(), probe.end() - 1)},
      {"section_table_far_away", with(0x28, {0xF0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F})},
      {"section_count_huge", with(0x3C, {0xFF, 0xFE})},
      {"entry_size_tiny", with(0x3A, {0x08, 0x00})},
      {"name_table_index_outside", with(0x3E, {0xFE, 0xFF})},
      {"unknown_class", with(4, {9})},
      {"unknown_byte_order", with(5, {9})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CVersionInfo info;
    EXPECT_FALSE(info.Load(WriteFile(dir, c.name, c.bytes)));
    EXPECT_EQ(info.VersionText(), QStringLiteral("Unbekannt"));
  }
  CVersionInfo info;
  EXPECT_FALSE(info.Load(dir.path())) << "a folder";
  EXPECT_FALSE(info.Load(QStringLiteral("/dev/zero"))) << "a device that never ends";
  // Its open would wait for a writer for good.
  const QByteArray fifo = QFile::encodeName(dir.filePath(QStringLiteral("fifo")));
  ASSERT_EQ(mkfifo(fifo.constData(), 0600), 0);
  EXPECT_FALSE(info.Load(QFile::decodeName(fifo))) << "a FIFO";
}

}  // namespace
}  // namespace lr51
