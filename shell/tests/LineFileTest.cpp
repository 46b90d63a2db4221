#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFileInfo>
#include <QTemporaryDir>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "shell/CLineFile.h"
#include "shell/lines/testing/FileSizeLimit.h"

namespace lr51 {
namespace {

using Bytes = std::vector<unsigned char>;

Bytes ReadBytes(const QString& path) {
  std::ifstream in(path.toStdString(), std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteBytes(const QString& path, const Bytes& bytes) {
  std::ofstream out(path.toStdString(), std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

class LineFileTest : public ::testing::Test {
 protected:
  QString PathOf(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
  QTemporaryDir dir;
};

TEST_F(LineFileTest, LinesAreUtf16LittleEndianWithCrLfAndNoByteOrderMark) {
  CLineFile file;
  file.fileName = PathOf("log.csv");
  ASSERT_EQ(file.Open(), 1);
  EXPECT_TRUE(file.WriteLine(u"5"));
  EXPECT_TRUE(file.WriteLine(u"14:05:09.042;1234"));
  EXPECT_TRUE(file.WriteLine(u""));
  EXPECT_TRUE(file.WriteLine(QStringView(u"\u00b5\U0001F4A1")));  // beyond Latin-1 and the BMP
  EXPECT_TRUE(file.Close());

  const Bytes expected = {
      0x35, 0x00, 0x0D, 0x00, 0x0A, 0x00,  // "5"
      '1',  0,    '4',  0,    ':',  0,    '0',  0,    '5',  0,    ':',  0,    '0',  0,
      '9',  0,    '.',  0,    '0',  0,    '4',  0,    '2',  0,    ';',  0,    '1',  0,
      '2',  0,    '3',  0,    '4',  0,    0x0D, 0x00, 0x0A, 0x00, 0x0D, 0x00, 0x0A, 0x00,  // ""
      0xB5, 0x00, 0x3D, 0xD8, 0xA1, 0xDC, 0x0D, 0x00, 0x0A, 0x00,  // U+00B5, U+1F4A1
  };
  EXPECT_EQ(ReadBytes(file.fileName), expected);
}

// A line goes to the system from one buffer: on the stack up to 254 characters (512 bytes
// with CR LF), from the heap beyond. Around that length every character goes in, and
// nothing beside it (a line one unit too long for the stack buffer would overrun it).
TEST_F(LineFileTest, LinesAroundTheLengthOfTheStackBufferGoInWhole) {
  CLineFile file;
  file.fileName = PathOf("long.csv");
  ASSERT_EQ(file.Open(), 1);
  Bytes expected;
  for (const int length : {253, 254, 255, 256, 1000}) {
    const char digit = static_cast<char>('0' + length % 10);
    ASSERT_TRUE(file.WriteLine(QString(length, QLatin1Char(digit)))) << length;
    for (int i = 0; i < length; ++i)
      expected.insert(expected.end(), {static_cast<unsigned char>(digit), 0});
    expected.insert(expected.end(), {0x0D, 0, 0x0A, 0});
  }
  EXPECT_TRUE(file.Close());
  EXPECT_EQ(ReadBytes(file.fileName), expected);
}

TEST_F(LineFileTest, OpenKeepsExistingContentAndAppendsAtTheEnd) {
  const QString path = PathOf("existing.csv");
  WriteBytes(path, {'a', 0, 0x0D, 0, 0x0A, 0});
  CLineFile file;
  file.fileName = path;
  ASSERT_EQ(file.Open(), 1);
  EXPECT_EQ(ReadBytes(path).size(), 6u) << "opening truncated the file";
  file.WriteLine(u"b");
  file.Close();
  EXPECT_EQ(ReadBytes(path), (Bytes{'a', 0, 0x0D, 0, 0x0A, 0, 'b', 0, 0x0D, 0, 0x0A, 0}));
}

TEST_F(LineFileTest, SecondOpenOfTheSameFileIsRefusedUntilTheFirstCloses) {
  CLineFile first, second;
  first.fileName = second.fileName = PathOf("shared.csv");
  ASSERT_EQ(first.Open(), 1);
  EXPECT_EQ(second.Open(), 0);
  EXPECT_FALSE(second.WriteLine(u"intruder"));
  first.WriteLine(u"1");
  first.Close();
  EXPECT_EQ(second.Open(), 1);
  second.WriteLine(u"2");
  second.Close();
  EXPECT_EQ(ReadBytes(first.fileName), (Bytes{'1', 0, 0x0D, 0, 0x0A, 0, '2', 0, 0x0D, 0, 0x0A, 0}));
}

TEST_F(LineFileTest, OpenStatesAndDroppedLines) {
  CLineFile file;
  EXPECT_EQ(file.Open(), 0) << "empty name: nothing happens, the state stays";
  EXPECT_FALSE(file.WriteLine(u"dropped"));
  EXPECT_EQ(file.FailedLines(), 0u) << "a line of a closed file is dropped, not a failure";

  file.fileName = PathOf("missing/sub/folder.csv");
  EXPECT_EQ(file.Open(), 0);
  EXPECT_FALSE(std::filesystem::exists(PathOf("missing").toStdString()));

  file.fileName = PathOf("pipe");
  ASSERT_EQ(::mkfifo(file.fileName.toLocal8Bit().constData(), 0600), 0);
  EXPECT_EQ(file.Open(), 0) << "a pipe without reader must not hold the caller";

  file.fileName = PathOf("a.csv");
  ASSERT_EQ(file.Open(), 1);
  file.fileName.clear();
  EXPECT_EQ(file.Open(), 1) << "empty name keeps the open file";
  file.WriteLine(u"x");
  EXPECT_TRUE(file.Close());
  EXPECT_EQ(file.IsOpen(), 0);
  EXPECT_FALSE(file.WriteLine(u"after close"));
  EXPECT_TRUE(file.Close()) << "closing twice is harmless";
  EXPECT_EQ(ReadBytes(PathOf("a.csv")), (Bytes{'x', 0, 0x0D, 0, 0x0A, 0}));
}

TEST_F(LineFileTest, ReopeningAnotherNameClosesTheFirstFile) {
  CLineFile file, probe;
  file.fileName = PathOf("one.csv");
  ASSERT_EQ(file.Open(), 1);
  file.fileName = PathOf("two.csv");
  ASSERT_EQ(file.Open(), 1);
  probe.fileName = PathOf("one.csv");
  EXPECT_EQ(probe.Open(), 1) << "the first file was left locked";
}

TEST_F(LineFileTest, FullMediumRefusesEveryLineAndTheRunGoesOn) {
  CLineFile file;
  file.fileName = PathOf("full.csv");
  ASSERT_EQ(file.Open(), 1);
  FileSizeLimit full(0);
  ASSERT_TRUE(full.Ok());
  for (int i = 0; i < 3; ++i) EXPECT_FALSE(file.WriteLine(u"14:05:09.042;1234"));
  EXPECT_EQ(file.FailedLines(), 3u);
  EXPECT_EQ(file.IsOpen(), 1);
  full.Lift();
  EXPECT_TRUE(file.WriteLine(u"1")) << "the file takes lines again once there is room";
  file.Close();
  EXPECT_EQ(ReadBytes(file.fileName), (Bytes{'1', 0, 0x0D, 0, 0x0A, 0}));
}

// What may be at the name the user chose, in a folder others may write to: a link planted
// there leads to a file of the planter's choice (written through it, the victim's run
// would fill it), a device or a pipe is no file at all, and another user's file would
// hand this user's lines to its owner. None is opened, followed or changed, none is made;
// a new file is refused by anything at its name, also a file of this user's. (Before, a
// link was followed and its target created and written; and two writers of a device node
// refused each other, where now neither takes a device.)
TEST_F(LineFileTest, OnlyARegularFileOfThisUserIsAppendedToAndALinkIsNeverFollowed) {
  const QString target = PathOf("target.csv");
  const Bytes targetBytes = {'t', 0, 0x0D, 0, 0x0A, 0};
  WriteBytes(target, targetBytes);
  const QString pipe = PathOf("pipe");
  ASSERT_EQ(::mkfifo(pipe.toLocal8Bit().constData(), 0600), 0);
  // A reader on the pipe: the open itself succeeds, so only the check of what was opened
  // can refuse it.
  const int reader = ::open(pipe.toLocal8Bit().constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(reader, 0);
  const QString nowhere = PathOf("nowhere.csv");

  const auto link = [this](const char* name, const QString& to) {
    const QString at = PathOf(name);
    EXPECT_EQ(::symlink(to.toLocal8Bit().constData(), at.toLocal8Bit().constData()), 0);
    return at;
  };
  struct Row {
    const char* what;
    QString path;
    int error;  // OpenError() when appending; a new file is always refused with EEXIST
    const char* problem;
  };
  std::vector<Row> rows = {
      {"a link to a file", link("to-file.csv", target), ELOOP,
       "It is a symbolic link, and links are not followed."},
      {"a link to /dev/zero", link("to-zero.csv", QStringLiteral("/dev/zero")), ELOOP,
       "It is a symbolic link, and links are not followed."},
      {"a link to a pipe", link("to-pipe.csv", pipe), ELOOP,
       "It is a symbolic link, and links are not followed."},
      {"a dangling link", link("dangling.csv", nowhere), ELOOP,
       "It is a symbolic link, and links are not followed."},
      {"a pipe with a reader", pipe, 0, "It is not a regular file."},
  };
  if (::access("/dev/full", W_OK) == 0) {
    rows.push_back({"a device node", QStringLiteral("/dev/full"), 0, "It is not a regular file."});
  }
  if (::geteuid() == 0) {
    const QString foreign = PathOf("foreign.csv");
    WriteBytes(foreign, targetBytes);
    EXPECT_EQ(::chown(foreign.toLocal8Bit().constData(), 65534, 65534), 0);
    rows.push_back({"another user's file", foreign, 0, "It belongs to another user."});
  }

  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    CLineFile file;
    file.fileName = row.path;
    EXPECT_EQ(file.Open(), 0);
    EXPECT_EQ(file.OpenError(), row.error);
    EXPECT_EQ(file.OpenProblem().toStdString(), row.problem);
    EXPECT_FALSE(file.WriteLine(u"intruder"));
    EXPECT_EQ(file.Open(LineFileOpen::kNewFile), 0);
    EXPECT_EQ(file.OpenError(), EEXIST);
    EXPECT_EQ(file.OpenProblem().toStdString(), "Something of that name is there already.");
  }
  EXPECT_EQ(ReadBytes(target), targetBytes);
  EXPECT_FALSE(QFileInfo::exists(nowhere)) << "the dangling link's target was made";
  char unread;
  EXPECT_LE(::read(reader, &unread, 1), 0) << "the pipe was written to";
  ::close(reader);

  CLineFile own;
  own.fileName = target;
  EXPECT_EQ(own.Open(LineFileOpen::kNewFile), 0) << "a new file over one of this user's";
  EXPECT_EQ(own.OpenError(), EEXIST);
  EXPECT_EQ(ReadBytes(target), targetBytes);
  own.fileName = PathOf("new.csv");
  ASSERT_EQ(own.Open(LineFileOpen::kNewFile), 1);
  EXPECT_EQ(own.OpenError(), 0);
  EXPECT_TRUE(own.OpenProblem().isEmpty());
}

// The medium fills up in the middle of a line: the system takes part of it. The file
// must still end with the last whole line, and the next line that fits goes in whole.
TEST_F(LineFileTest, ShortWriteIsCutBackToTheLastWholeLine) {
  CLineFile file;
  file.fileName = PathOf("short.csv");
  ASSERT_EQ(file.Open(), 1);
  ASSERT_TRUE(file.WriteLine(u"1"));  // 6 bytes

  // A file size limit stands in for a full medium: beyond it the system writes short.
  struct rlimit old {};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
  struct sigaction ignore {
  }, previous{};
  ignore.sa_handler = SIG_IGN;
  ASSERT_EQ(::sigaction(SIGXFSZ, &ignore, &previous), 0);
  struct rlimit limited = old;
  limited.rlim_cur = 16;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);

  const bool longLine = file.WriteLine(u"123456");  // 16 bytes, only 10 fit
  const bool fitting = file.WriteLine(u"22");       // 8 bytes: fits again after the cut
  const bool overLimit = file.WriteLine(u"3");      // at 14 bytes, 6 more do not fit

  ::setrlimit(RLIMIT_FSIZE, &old);
  ::sigaction(SIGXFSZ, &previous, nullptr);

  EXPECT_FALSE(longLine);
  EXPECT_TRUE(fitting);
  EXPECT_FALSE(overLimit);
  EXPECT_EQ(file.FailedLines(), 2u);
  EXPECT_TRUE(file.Close());
  EXPECT_EQ(ReadBytes(file.fileName),
            (Bytes{'1', 0, 0x0D, 0, 0x0A, 0, '2', 0, '2', 0, 0x0D, 0, 0x0A, 0}));
}

TEST_F(LineFileTest, DestructionClosesAndUnlocks) {
  {
    CLineFile file;
    file.fileName = PathOf("d.csv");
    ASSERT_EQ(file.Open(), 1);
    file.WriteLine(u"7");
  }
  CLineFile again;
  again.fileName = PathOf("d.csv");
  EXPECT_EQ(again.Open(), 1);
  EXPECT_EQ(ReadBytes(again.fileName), (Bytes{'7', 0, 0x0D, 0, 0x0A, 0}));
}

}  // namespace
}  // namespace lr51
