// Derezarori during and after a run: the list, the chart and the count while readings
// come in, Stop with everything binned, the run an unplug ends, Save into one file twice,
// failures of Save, the close during a run and a thread that cannot be started. The
// instrument sends only what a test emits (or, with its no-answer fault, every read fails
// at once), so every reading is known.
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstdio>
#include <optional>

#include "Derezarori/tests/DerezaroriFixture.h"
#include "shell/CWaitDlg.h"
#include "shell/lines/testing/FileSizeLimit.h"

namespace lr51::derezarori {
namespace {

// The manual clock's instant, 2025-03-07 14:05:09.000 in Berlin.
const QString kSeen = QStringLiteral("07.03.2025 14:05:09 000");

QByteArray ReadAll(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  return file.readAll();
}

// The bytes as UTF-16LE code units: every character two bytes, the second 0 for these texts.
QString DecodeUtf16le(const QByteArray& bytes, bool* allTwoByteAscii) {
  QString text;
  *allTwoByteAscii = bytes.size() % 2 == 0;
  for (qsizetype i = 0; i + 1 < bytes.size(); i += 2) {
    const auto low = static_cast<unsigned char>(bytes[i]);
    const auto high = static_cast<unsigned char>(bytes[i + 1]);
    if (high != 0 || low >= 0x80) *allTwoByteAscii = false;
    text += QChar(static_cast<char16_t>(low | (high << 8)));
  }
  return text;
}

class RunTest : public DerezaroriFixture {
 protected:
  void SetUp() override {
    OpenWindow();
    ConnectOnDemand();
  }
  void TearDown() override {
    if (frame && Enabled(kStopCommand)) StopWith(1);
  }
  // Run, the readings taken, Stop with `last` as the reading that ends the pending read.
  void RunWith(const std::vector<std::uint16_t>& values, std::uint16_t last) {
    const std::uint64_t before = instrument.Counters().delivered;
    Trigger(kRunCommand);
    ASSERT_TRUE(WaitForTake(before));
    Emit(values);
    ASSERT_TRUE(WaitForTake(before + values.size()));
    StopWith(last);
    ASSERT_FALSE(View()->Measuring());
  }

  QTemporaryDir dir;
};

TEST_F(RunTest, RunShowsTheBinsAndStopLeavesOnlyTheIdleCommands) {
  Trigger(kRunCommand);
  EXPECT_EQ(Text(kStartTimeText), QStringLiteral("07.03.2025 14:05:09.0000"));
  EXPECT_EQ(Commands(), (std::vector<bool>{false, false, false, false, true}));
  EXPECT_TRUE(View()->findChild<QTimer*>(QStringLiteral("310"))->isActive());
  EXPECT_TRUE(context.debug.Contains("Success: Thread started\n"));
  ASSERT_TRUE(WaitForTake(0));

  Emit({512, 3, 512});
  ASSERT_TRUE(TextBecomes(kDataCountText, QStringLiteral("3")));
  ASSERT_TRUE(RowsBecome({"3|1|" + kSeen + "|33.333", "512|2|" + kSeen + "|66.667"}));
  EXPECT_EQ(Chart()->Points(), (std::vector<std::int32_t>{1, 2}));

  StopWith(3);
  EXPECT_EQ(Commands(), (std::vector<bool>{true, true, true, true, false}));
  EXPECT_FALSE(View()->findChild<QTimer*>(QStringLiteral("310"))->isActive());
  // The reading that ended the last read is shown too.
  EXPECT_EQ(Rows(),
            (std::vector<QString>{"3|2|" + kSeen + "|50.000", "512|2|" + kSeen + "|50.000"}));
  EXPECT_EQ(Text(kDataCountText), QStringLiteral("4"));
  EXPECT_EQ(context.messages.Count(), 0u);
}

// Every read fails at once while the instrument does not answer, so readings of 0 pile up
// much faster than ticks come: many are binned after the last tick of the run.
TEST_F(RunTest, StopShowsEveryReadingEvenThoseAfterTheLastTickAndDrawsTheList) {
  instrument.SetNoAnswer(true);
  Trigger(kRunCommand);
  ASSERT_TRUE(WaitUntil([this] {
    return Model()->rowCount() == 1 && Text(kDataCountText).toULongLong() > 4095;
  })) << Model()->rowCount()
      << " rows, count " << Text(kDataCountText).toStdString();
  Trigger(kStopCommand);

  const QString count = Text(kDataCountText);
  ASSERT_EQ(Model()->rowCount(), 1);
  EXPECT_EQ(Model()->CellText(0, CHistogramListModel::kValue), QStringLiteral("0"));
  EXPECT_EQ(Model()->CellText(0, CHistogramListModel::kCount), count);
  EXPECT_EQ(Model()->CellText(0, CHistogramListModel::kPercent), QStringLiteral("100.000"));
  EXPECT_EQ(Chart()->Points(), (std::vector<std::int32_t>{count.toInt()}));
  EXPECT_TRUE(List()->updatesEnabled());
  // The largest count is above 4095: the chart's top follows it.
  EXPECT_EQ(Chart()->valueMax, count.toInt());
  EXPECT_DOUBLE_EQ(Chart()->scale, (Chart()->height() - 15) / static_cast<double>(count.toInt()));

  // New empties list and chart and keeps the count, the start and the chart's top; a
  // small run after it leaves the top where it was.
  const QString start = Text(kStartTimeText);
  Trigger(kNewCommand);
  EXPECT_TRUE(Rows().empty());
  EXPECT_TRUE(Chart()->Points().empty());
  EXPECT_EQ(Text(kDataCountText), count);
  EXPECT_EQ(Text(kStartTimeText), start);
  EXPECT_EQ(Chart()->valueMax, count.toInt());
  instrument.SetNoAnswer(false);
  RunWith({8}, 8);
  EXPECT_EQ(Rows(), (std::vector<QString>{"8|2|" + kSeen + "|100.000"}));
  EXPECT_EQ(Chart()->valueMax, count.toInt());
}

// Regression: with the instrument unplugged every read failed at once and the run binned
// zeros without end until Stop. Now the read that finds it gone counts as one 0, the run
// ends by itself, the next tick brings the view back to idle with the whole histogram
// shown, and the user is told; Connect then finds no instrument as before.
TEST_F(RunTest, UnpluggedInstrumentEndsTheRunWithADeviceError) {
  Trigger(kRunCommand);
  ASSERT_TRUE(WaitForTake(0));
  Emit({512, 3});
  ASSERT_TRUE(WaitForTake(2));  // the thread waits in its third read
  sim.Unplug(instrument);

  ASSERT_TRUE(context.messages.WaitForBoxes(1));
  const RecordedBox box = context.messages.Box(0);
  EXPECT_EQ(box.caption, QStringLiteral("Device Error"));
  EXPECT_EQ(box.text, QStringLiteral("The Lumenrider51-K7 was disconnected."));
  EXPECT_EQ(box.icon, MessageIcon::kError);
  EXPECT_EQ(box.owner, View());
  // The box comes when the run has ended: idle, timer off, everything shown and drawn.
  EXPECT_FALSE(View()->Measuring());
  EXPECT_EQ(Commands(), (std::vector<bool>{true, true, true, true, false}));
  EXPECT_FALSE(View()->findChild<QTimer*>(QStringLiteral("310"))->isActive());
  EXPECT_EQ(Rows(), (std::vector<QString>{"0|1|" + kSeen + "|33.333", "3|1|" + kSeen + "|33.333",
                                          "512|1|" + kSeen + "|33.333"}));
  EXPECT_EQ(Text(kDataCountText), QStringLiteral("3"));
  EXPECT_EQ(Chart()->Points(), (std::vector<std::int32_t>{1, 1, 1}));
  EXPECT_TRUE(List()->updatesEnabled());
  EXPECT_EQ(instrument.ReadsInFlight(), 0);

  Trigger(kConnectCommand);
  ASSERT_EQ(context.messages.Count(), 2u);
  EXPECT_EQ(context.messages.Box(1).text, QStringLiteral("No Lumenrider51-K7 found"));
  EXPECT_EQ(context.messages.Box(1).caption, QStringLiteral("Device Error"));
}

// The row the user clicked stays selected on its value while new values come in before
// it during the run and at Stop, which rebuild the list with the row further down.
// (Unseen before: with the row looked up by a wrong comparison, the selection vanished.)
TEST_F(RunTest, TheSelectedRowFollowsItsValueWhenNewValuesComeBeforeIt) {
  const auto selectedValues = [this] {
    std::vector<std::string> values;
    for (const QModelIndex& row : List()->selectionModel()->selectedRows()) {
      values.push_back(row.data().toString().toStdString());
    }
    return values;
  };
  Trigger(kRunCommand);
  ASSERT_TRUE(WaitForTake(0));
  Emit({512, 3});
  ASSERT_TRUE(WaitForTake(2));
  ASSERT_TRUE(RowsBecome({"3|1|" + kSeen + "|50.000", "512|1|" + kSeen + "|50.000"}));
  const QRect second = List()->visualRect(Model()->index(1, 0));
  QTest::mouseClick(List()->viewport(), Qt::LeftButton, {}, second.center());
  ASSERT_EQ(selectedValues(), (std::vector<std::string>{"512"}));

  Emit({7});
  ASSERT_TRUE(WaitForTake(3));
  ASSERT_TRUE(RowsBecome(
      {"3|1|" + kSeen + "|33.333", "7|1|" + kSeen + "|33.333", "512|1|" + kSeen + "|33.333"}));
  EXPECT_EQ(selectedValues(), (std::vector<std::string>{"512"})) << "during the run";

  StopWith(1);
  ASSERT_EQ(Model()->rowCount(), 4);
  EXPECT_EQ(selectedValues(), (std::vector<std::string>{"512"})) << "at Stop";
}

TEST_F(RunTest, KeptBinsShowADashUntilTheNewRunHasAReading) {
  RunWith({5}, 5);
  Trigger(kRunCommand);
  ASSERT_TRUE(WaitForTake(2));
  ASSERT_TRUE(TextBecomes(kDataCountText, QStringLiteral("0")));
  ASSERT_TRUE(RowsBecome({"5|2|" + kSeen + "|-"}));
  Emit({5});
  ASSERT_TRUE(RowsBecome({"5|3|" + kSeen + "|300.000"}));
}

TEST_F(RunTest, SaveTwiceToOneFileGivesTwoTablesOfExactlyTheDeliveredReadings) {
  RunWith({512, 512, 7, 65535, 0}, 9);
  const std::uint64_t delivered = instrument.Counters().delivered;
  ASSERT_EQ(delivered, 6u);

  const QString path = dir.filePath(QStringLiteral("histogram.csv"));
  context.files.QueueSaveFileName(path);
  context.files.QueueSaveFileName(path);
  Trigger(kSaveCommand);
  Trigger(kSaveCommand);

  const std::vector<SaveFileRequest> requests = context.files.SaveRequests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].filter, QStringLiteral("CSV (*.csv);;All Files (*)"));
  EXPECT_EQ(requests[0].defaultExtension, QStringLiteral("csv"));
  EXPECT_EQ(requests[0].proposedName, QString());
  EXPECT_FALSE(requests[0].confirmOverwrite);
  EXPECT_EQ(requests[1].proposedName, QStringLiteral("histogram.csv"));
  ASSERT_EQ(context.messages.Count(), 2u);
  for (std::size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(context.messages.Box(i).caption, QStringLiteral("File Saved"));
    EXPECT_EQ(context.messages.Box(i).text, path);
    EXPECT_EQ(context.messages.Box(i).icon, MessageIcon::kInformation);
  }

  bool twoByteAscii = false;
  const QString text = DecodeUtf16le(ReadAll(path), &twoByteAscii);
  EXPECT_TRUE(twoByteAscii);
  const QString table = QStringLiteral("\"Value\",\"Count\",\"Timestamp\",\"%\"\r\n") +
                        "\"0\",\"1\",\"" + kSeen + "\",\"16.667\"\r\n" + "\"7\",\"1\",\"" + kSeen +
                        "\",\"16.667\"\r\n" + "\"9\",\"1\",\"" + kSeen + "\",\"16.667\"\r\n" +
                        "\"512\",\"2\",\"" + kSeen + "\",\"33.333\"\r\n" + "\"65535\",\"1\",\"" +
                        kSeen + "\",\"16.667\"\r\n";
  EXPECT_EQ(text, table + table);

  // The counts of one table add up to the readings the instrument delivered.
  std::uint64_t sum = 0;
  const QStringList lines = text.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
  for (qsizetype i = 1; i < lines.size() / 2; ++i) {
    sum += lines[i].split(QLatin1Char(','))[1].remove(QLatin1Char('"')).toULongLong();
  }
  EXPECT_EQ(sum, delivered);
}

TEST_F(RunTest, SaveCancelledWritesNothingAndKeepsTheName) {
  RunWith({4}, 4);
  context.files.QueueSaveFileName(std::nullopt);
  Trigger(kSaveCommand);
  EXPECT_EQ(context.messages.Count(), 0u);
  EXPECT_EQ(View()->LastSaveName(), QString());
  EXPECT_TRUE(QDir(dir.path()).isEmpty());
}

TEST_F(RunTest, SaveThatCannotOpenOrWriteTellsTheUser) {
  RunWith({4}, 4);
  struct Row {
    QString path;
    QString text;
    QString name;
    bool full;  // the medium takes nothing more
  };
  const QString missing = dir.filePath(QStringLiteral("no-such-folder/h.csv"));
  const QString full = dir.filePath(QStringLiteral("full.csv"));
  const Row rows[] = {
      {missing, "The file could not be opened:\n" + missing + "\nNo such file or directory.",
       "h.csv", false},
      {full, "The table could not be written completely:\n" + full, "full.csv", true},
  };
  for (const Row& row : rows) {
    context.messages.Clear();
    context.files.QueueSaveFileName(row.path);
    {
      std::optional<FileSizeLimit> limit;
      if (row.full) {
        ASSERT_TRUE(limit.emplace(0).Ok());
      }
      Trigger(kSaveCommand);
    }
    ASSERT_EQ(context.messages.Count(), 1u) << row.path.toStdString();
    EXPECT_EQ(context.messages.Box(0).caption, QStringLiteral("File error"));
    EXPECT_EQ(context.messages.Box(0).text, row.text);
    EXPECT_EQ(context.messages.Box(0).icon, MessageIcon::kError);
    EXPECT_EQ(View()->LastSaveName(), row.name);
  }
}

// Regression: Save followed a link that another user had planted under the chosen name in
// a folder others may write to, and created and filled the file it led to. Now the table
// goes only into a regular file of this user's (or a new one): a link, whatever it leads
// to, a pipe or another user's file is refused with the reason, and nothing is written.
TEST_F(RunTest, SaveIntoAPlantedLinkOrAFileNotTheUsersIsRefusedWithTheReason) {
  RunWith({4}, 4);
  const QString shared = dir.filePath(QStringLiteral("shared"));
  ASSERT_TRUE(QDir().mkdir(shared));
  ASSERT_EQ(::chmod(QFile::encodeName(shared).constData(), 0777), 0);
  const auto in = [&](const char* name) { return shared + u'/' + QLatin1String(name); };
  const QString victim = dir.filePath(QStringLiteral("victim.csv"));
  const QByteArray victimBytes = "the victim's own lines";
  {
    QFile file(victim);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(victimBytes);
  }
  const QString pipe = in("pipe");
  ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0666), 0);
  const QString nowhere = dir.filePath(QStringLiteral("made-by-the-link.csv"));
  const auto plant = [&](const char* name, const QString& target) {
    const QString link = in(name);
    EXPECT_EQ(::symlink(QFile::encodeName(target).constData(), QFile::encodeName(link).constData()),
              0);
    return link;
  };
  const QString isLink = QStringLiteral("It is a symbolic link, and links are not followed.");
  struct Row {
    QString path;
    QString reason;
  };
  std::vector<Row> rows = {
      {plant("to-file.csv", victim), isLink},
      {plant("to-zero.csv", QStringLiteral("/dev/zero")), isLink},
      {plant("to-pipe.csv", pipe), isLink},
      {plant("dangling.csv", nowhere), isLink},
  };
  if (::geteuid() == 0) {
    const QString foreign = in("foreign.csv");
    QFile file(foreign);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    ASSERT_EQ(::chown(QFile::encodeName(foreign).constData(), 65534, 65534), 0);
    rows.push_back({foreign, QStringLiteral("It belongs to another user.")});
  }
  for (const Row& row : rows) {
    SCOPED_TRACE(row.path.toStdString());
    context.messages.Clear();
    context.files.QueueSaveFileName(row.path);
    Trigger(kSaveCommand);
    ASSERT_EQ(context.messages.Count(), 1u);
    EXPECT_EQ(context.messages.Box(0).caption.toStdString(), "File error");
    EXPECT_EQ(context.messages.Box(0).text.toStdString(),
              ("The file could not be opened:\n" + row.path + u'\n' + row.reason).toStdString());
    EXPECT_EQ(context.messages.Box(0).icon, MessageIcon::kError);
  }
  EXPECT_EQ(ReadAll(victim), victimBytes);
  EXPECT_FALSE(QFile::exists(nowhere)) << "the dangling link's target was made";
  if (::geteuid() == 0) {
    EXPECT_EQ(QFileInfo(in("foreign.csv")).size(), 0);
  }
}

TEST_F(RunTest, ClosingDuringARunEndsItBeforeTheWindowGoes) {
  Trigger(kRunCommand);
  ASSERT_TRUE(WaitForTake(0));
  Emit({11, 12});
  ASSERT_TRUE(WaitForTake(2));
  QTimer::singleShot(20, [this] { Emit({13}); });
  EXPECT_TRUE(frame->close());
  EXPECT_FALSE(View()->Measuring());
  EXPECT_EQ(instrument.ReadsInFlight(), 0);
  EXPECT_EQ(Text(kDataCountText), QStringLiteral("3"));
  frame.reset();
  EXPECT_EQ(instrument.OpenInterfaces(), 0);
}

TEST_F(RunTest, WindowDestroyedDuringARunAwaitsTheThread) {
  instrument.SetNoAnswer(true);
  Trigger(kRunCommand);
  ASSERT_TRUE(WaitUntil([this] { return Text(kDataCountText).toULongLong() > 0; }))
      << "nothing counted";
  frame.reset();  // no close first: the view's own end awaits the thread
  EXPECT_EQ(instrument.ReadsInFlight(), 0);
  EXPECT_EQ(instrument.OpenInterfaces(), 0);
}

// An instrument that is found but sends nothing: every read lasts its whole bound of
// 1000 ms. Stop and close must still answer within about that one bound, at whatever
// moment of the run they come.
struct SilentCase {
  const char* name;
  bool close;   // close the window instead of pressing Stop
  bool inRead;  // once the thread waits in a read, rather than right after Run
};

void PrintTo(const SilentCase& c, std::ostream* os) { *os << c.name; }

class SilentRunTest : public RunTest, public ::testing::WithParamInterface<SilentCase> {};

TEST_P(SilentRunTest, StopAndCloseAnswerWithinOneReadBound) {
  Trigger(kRunCommand);  // the instrument sends nothing from here on
  if (GetParam().inRead) {
    ASSERT_TRUE(WaitForTake(0));
  }

  const auto begin = std::chrono::steady_clock::now();
  if (GetParam().close) {
    EXPECT_TRUE(frame->close());
  } else {
    Trigger(kStopCommand);
  }
  const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(
      std::chrono::steady_clock::now() - begin);
  RecordProperty("answeredMs", static_cast<int>(took.count()));
  EXPECT_LT(took, std::chrono::milliseconds(1500));
  EXPECT_FALSE(View()->Measuring());
  EXPECT_EQ(instrument.ReadsInFlight(), 0);
  EXPECT_EQ(View()->findChild<CWaitDlg*>(), nullptr);
  EXPECT_EQ(context.messages.Count(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Derezarori, SilentRunTest,
                         ::testing::Values(SilentCase{"StopAtStart", false, false},
                                           SilentCase{"StopInARead", false, true},
                                           SilentCase{"CloseAtStart", true, false},
                                           SilentCase{"CloseInARead", true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// Stop's wait dispatches the window's events: Stop again, Run, Connect and close can all
// come into it. Only the Stop acts, behind one wait window; the close follows once.
TEST_F(RunTest, CommandsAndCloseInsideTheStopWaitLeaveItToTheStop) {
  Trigger(kRunCommand);  // the instrument sends nothing: the read lasts its bound
  ASSERT_TRUE(WaitForTake(0));
  context.debug.Clear();
  bool pressed = false;
  bool visibleAfterClose = false;
  int waitWindows = 0;
  QTimer::singleShot(50, frame.get(), [&] {
    frame->close();
    visibleAfterClose = frame->isVisible();
    Trigger(kStopCommand);
    View()->OnStop();
    View()->OnRun();
    View()->OnConnect();
    View()->OnSave();
    waitWindows = static_cast<int>(View()->findChildren<CWaitDlg*>().size());
    pressed = true;
  });
  Trigger(kStopCommand);
  EXPECT_TRUE(pressed);
  EXPECT_TRUE(visibleAfterClose) << "closed inside the wait";
  EXPECT_EQ(waitWindows, 1);
  EXPECT_FALSE(View()->Measuring());
  EXPECT_EQ(instrument.ReadsInFlight(), 0);
  EXPECT_EQ(View()->findChild<CWaitDlg*>(), nullptr);

  ASSERT_TRUE(WaitUntil([this] { return !frame->isVisible(); })) << "the close was lost";
  EXPECT_FALSE(View()->Measuring());
  EXPECT_EQ(context.messages.Count(), 0u);
  EXPECT_FALSE(context.debug.Contains("Success: Thread started\n"));
  EXPECT_EQ(instrument.Counters().delivered, 0u);
  frame.reset();
  EXPECT_EQ(instrument.OpenInterfaces(), 0);
}

#if defined(__x86_64__)
// From here on no thread can be created in this process: clone and clone3 fail with
// EAGAIN, as when the system has no room for another thread.
bool ForbidThreads() {
  sock_filter filter[] = {
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, AUDIT_ARCH_X86_64, 1, 0),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_clone, 2, 0),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_clone3, 1, 0),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | EAGAIN),
  };
  sock_fprog program{static_cast<unsigned short>(std::size(filter)), filter};
  return prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
         syscall(SYS_seccomp, SECCOMP_SET_MODE_FILTER, 0, &program) == 0;
}

// Run in a child process (the filter cannot be lifted): exits 0 when the view stayed
// connected and idle after the failed start, else names the first difference.
class ThreadlessTest : public RunTest {
 protected:
  [[noreturn]] void RunWithoutThreads();
};

void ThreadlessTest::RunWithoutThreads() {
  RecordingMessagePresenter& messages = context.messages;
  RecordingDebugSink& debug = context.debug;
  const auto fail = [](const char* what) {
    std::fprintf(stderr, "%s\n", what);
    std::fflush(stderr);
    _exit(1);
  };
  const QString start = View()->findChild<QLabel*>(QStringLiteral("1005"))->text();
  if (!ForbidThreads()) fail("filter not installed");
  View()->OnRun();
  if (messages.Count() != 1) fail("no box");
  const RecordedBox box = messages.Box(0);
  if (box.text != QStringLiteral("Thread not started!") ||
      box.caption != QStringLiteral("Thread Error") || box.icon != MessageIcon::kError) {
    fail("wrong box");
  }
  if (!debug.Contains("Thread Error: Thread not started!\n")) fail("no debugger line");
  if (View()->Measuring()) fail("measuring");
  if (View()->findChild<QTimer*>(QStringLiteral("310"))->isActive()) fail("timer running");
  for (int id : {kNewCommand, kSaveCommand, kConnectCommand, kRunCommand}) {
    if (!frame->findChild<QAction*>(QString::number(id))->isEnabled()) fail("command off");
  }
  if (frame->findChild<QAction*>(QString::number(kStopCommand))->isEnabled()) fail("Stop on");
  if (View()->findChild<QLabel*>(QStringLiteral("1005"))->text() != start) fail("start text");
  // Stop, never offered, would have nothing to wait for; Run is offered again.
  View()->OnStop();
  std::fprintf(stderr, "idle and connected\n");
  std::fflush(stderr);
  _exit(0);
}

TEST_F(ThreadlessTest, ThreadThatCannotStartLeavesTheViewConnectedAndIdle) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(RunWithoutThreads(), ::testing::ExitedWithCode(0), "idle and connected");
}
#endif

}  // namespace
}  // namespace lr51::derezarori
