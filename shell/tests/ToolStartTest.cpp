#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QDialog>
#include <QMainWindow>
#include <QStyle>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "shell/CommandLineAnswer.h"
#include "shell/ToolStart.h"
#include "shell/tests/NoInstrument.h"

namespace lr51 {
namespace {

// A program run to its end with exactly `env`; what it printed and its status.
struct Finished {
  int status = -1;
  std::string out, err;
};

std::string Slurp(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

Finished RunProgram(const std::vector<std::string>& args, const std::vector<std::string>& env,
                    const std::filesystem::path& folder) {
  const std::string out = (folder / "out").string(), err = (folder / "err").string();
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  std::vector<char*> argv, envp;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  for (const std::string& e : env) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);
  pid_t pid = -1;
  Finished f;
  if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) == 0) {
    int status = 0;
    waitpid(pid, &status, 0);
    f.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  posix_spawn_file_actions_destroy(&actions);
  f.out = Slurp(out);
  f.err = Slurp(err);
  return f;
}

class ToolStartTest : public ::testing::Test {
 protected:
  void SetUp() override { setenv("QT_QPA_PLATFORM", "offscreen", 1); }
  int argc = 1;
  char name[16] = "tool";
  char* argv[2] = {name, nullptr};
  NoInstrument hid;
};

// What the window finds when it is made: the application is prepared.
struct Seen {
  bool called = false;
  QString organisation;
  QString style;
  bool icon = false;
  HidPlatform* hid = nullptr;
  QString name;
  QString desktopFile;
};

Seen Look(ToolContext& context) {
  return {true,
          QCoreApplication::organizationName(),
          QApplication::style()->name().toLower(),
          !QApplication::windowIcon().isNull(),
          &context.hid,
          QCoreApplication::applicationName(),
          QGuiApplication::desktopFileName()};
}

TEST_F(ToolStartTest, DialogToolRunsItsDialogOnceAndEnds) {
  Seen seen;
  const int result = RunDialogTool(argc, argv, ToolId::kTallyscribe, hid, [&seen](ToolContext& c) {
    seen = Look(c);
    auto dialog = std::make_unique<QDialog>();
    QTimer::singleShot(0, dialog.get(), &QDialog::reject);  // its result is not examined
    return dialog;
  });
  EXPECT_EQ(result, 0);
  ASSERT_TRUE(seen.called);
  EXPECT_EQ(seen.organisation,
            QStringLiteral("Vom lokalen Anwendungs-Assistenten generierte Anwendungen"));
  EXPECT_EQ(seen.style, QStringLiteral("fusion"));
  EXPECT_TRUE(seen.icon);
  EXPECT_EQ(seen.hid, &hid);
  // What ties the window to its menu entry: the window class and the desktop file name.
  EXPECT_EQ(seen.name, QStringLiteral("Tallyscribe"));
  EXPECT_EQ(seen.desktopFile, QStringLiteral("lumenrider51-tallyscribe"));
  EXPECT_EQ(QCoreApplication::instance(), nullptr) << "the application ended with the dialog";
}

TEST_F(ToolStartTest, DocumentToolRunsUntilItsFrameCloses) {
  Seen seen;
  const int result = RunDocumentTool(argc, argv, ToolId::kMonitor, hid, [&seen](ToolContext& c) {
    seen = Look(c);
    auto frame = std::make_unique<QMainWindow>();
    QTimer::singleShot(0, frame.get(), &QMainWindow::close);
    return frame;
  });
  EXPECT_EQ(result, 0);
  EXPECT_TRUE(seen.called);
  EXPECT_EQ(seen.organisation,
            QStringLiteral("Vom lokalen Anwendungs-Assistenten generierte Anwendungen"));
  EXPECT_EQ(seen.name, QStringLiteral("Monitor"));
  EXPECT_EQ(seen.desktopFile, QStringLiteral("lumenrider51-monitor"));
}

// "Monitor --help" prints and ends, and so does a refusal; no window and no application
// object is made, so they answer without a display too.
TEST_F(ToolStartTest, TheCommandLineIsAnsweredBeforeAnyWindow) {
  for (const auto& [asked, status] :
       {std::pair{"--help", 0}, std::pair{"-V", 0}, std::pair{"-v", 2}, std::pair{"--bogus", 2}}) {
    char option[16];
    std::snprintf(option, sizeof option, "%s", asked);
    char* args[3] = {name, option, nullptr};
    int count = 2;
    bool made = false;
    const auto factory = [&made](ToolContext&) {
      made = true;
      return std::unique_ptr<QMainWindow>();
    };
    EXPECT_EQ(RunDocumentTool(count, args, ToolId::kMonitor, hid, factory), status) << asked;
    EXPECT_EQ(RunDialogTool(count, args, ToolId::kGainpick, hid,
                            [&made](ToolContext&) {
                              made = true;
                              return std::unique_ptr<QDialog>();
                            }),
              status)
        << asked;
    EXPECT_FALSE(made) << asked;
    EXPECT_EQ(QCoreApplication::instance(), nullptr) << asked;
  }
}

// One family with lr51: -h/--help and -V/--version, a refusal in one line with status 2,
// the program's own name (the installed file may be named otherwise than the tool), and
// Qt's own options left to Qt.
TEST(AnswerCommandLine, HelpVersionRefusalsAndQtsOwnOptions) {
  const auto help =
      AnswerCommandLine({"-platform", "xcb", "--help"}, "lumenrider51-monitor", ToolId::kMonitor);
  ASSERT_TRUE(help);
  EXPECT_EQ(help->status, 0);
  EXPECT_EQ(help->text.rfind(
                "Usage: lumenrider51-monitor [-h | -V] [Qt's options]\nThe running curve", 0),
            0u)
      << help->text;
  for (const char* line :
       {"\n  -h, --help ", "\n  -V, --version     the version of lumenrider51-monitor\n"}) {
    EXPECT_NE(help->text.find(line), std::string::npos) << line << " in " << help->text;
  }
  EXPECT_EQ(help->text.find("Monitor:"), std::string::npos) << "a name of its own: " << help->text;
  // The version of the program file's own record.
  for (const char* asked : {"-V", "--version"}) {
    const auto version =
        AnswerCommandLine({"-style", "fusion", asked}, "Gainpick", ToolId::kGainpick);
    ASSERT_TRUE(version) << asked;
    EXPECT_EQ(version->text, "Gainpick 1.0.2.0\n");
    EXPECT_EQ(version->status, 0);
  }
  struct Row {
    std::vector<std::string> args;
    const char* refusal;  // nullptr: the tool starts
  };
  const Row rows[] = {
      {{}, nullptr},
      {{"-style", "windows", "--style=fusion", "-stylesheet=a.qss", "-platform", "offscreen",
        "--display", ":1", "-reverse", "-qwindowtitle", "A B", "-qmljsdebugger=port:1"},
       nullptr},
      {{"--bogus"}, "Monitor: unknown option '--bogus' (see Monitor --help)\n"},
      {{"-v"}, "Monitor: unknown option '-v' (see Monitor --help)\n"},
      {{"-style", "fusion", "-x"}, "Monitor: unknown option '-x' (see Monitor --help)\n"},
      {{"file.csv"}, "Monitor: takes no arguments, not 'file.csv' (see Monitor --help)\n"},
      {{"--", "-V"}, "Monitor: takes no arguments, not '-V' (see Monitor --help)\n"},
      {{"-style"}, "Monitor: option '-style' needs a value (see Monitor --help)\n"},
      {{"-platform=xcb"},
       "Monitor: option '-platform' takes its value as the next word (see Monitor --help)\n"},
      {{"-reverse=1"}, "Monitor: option '-reverse' takes no value (see Monitor --help)\n"},
  };
  for (const Row& row : rows) {
    std::string shown;
    for (const std::string& a : row.args) shown += a + " ";
    const auto answer = AnswerCommandLine(row.args, "Monitor", ToolId::kMonitor);
    if (row.refusal == nullptr) {
      EXPECT_EQ(answer, std::nullopt) << shown << answer->text;
      continue;
    }
    ASSERT_TRUE(answer) << shown;
    EXPECT_EQ(answer->text, row.refusal) << shown;
    EXPECT_EQ(answer->status, 2) << shown;
  }
  EXPECT_EQ(ProgramName("/usr/bin/lumenrider51-monitor", ToolId::kMonitor), "lumenrider51-monitor");
  EXPECT_EQ(ProgramName("", ToolId::kMonitor), "lumenrider51-monitor");
  EXPECT_EQ(ProgramName(nullptr, ToolId::kGainpick), "lumenrider51-gainpick");
}

// The start of a tool seen from outside: what it prints, where, and its status; the style
// in effect (the probe's dialog prints it) is Fusion unless the user named another.
TEST(ToolStartProcess, NoDisplayStyleAndRefusalAsTheUserSeesThem) {
  struct Row {
    const char* name;
    std::vector<std::string> args;
    std::vector<std::string> env;  // beside a clean PATH, HOME and XDG_RUNTIME_DIR
    int status;
    std::string out;
    std::string err;
  };
  const std::string probe = "lr51_tool_start_probe";
  const Row rows[] = {
      {"no display at all",
       {},
       {},
       1,
       "",
       probe +
           ": cannot open the window: no display (neither DISPLAY nor WAYLAND_DISPLAY is set)\n"},
      {"a display that is not there",
       {},
       {"DISPLAY=:7919"},
       1,
       "",
       probe + ": cannot open the window: could not connect to display :7919\n"},
      {"a platform that is not there",
       {},
       {"DISPLAY=:7919", "QT_QPA_PLATFORM=nothing-here"},
       1,
       "",
       probe + ": cannot open the window: Could not find the Qt platform plugin \"nothing-here\" "
               "in \"\"\n"},
      {"refused before the display is looked for",
       {"--bogus"},
       {},
       2,
       "",
       probe + ": unknown option '--bogus' (see " + probe + " --help)\n"},
      {"version without a display", {"-V"}, {}, 0, probe + " 1.0.0.7\n", ""},
      {"Fusion by default", {}, {"QT_QPA_PLATFORM=offscreen"}, 0, "fusion\n", ""},
      {"QT_STYLE_OVERRIDE",
       {},
       {"QT_QPA_PLATFORM=offscreen", "QT_STYLE_OVERRIDE=Windows"},
       0,
       "windows\n",
       ""},
      {"-style", {"-style", "windows"}, {"QT_QPA_PLATFORM=offscreen"}, 0, "windows\n", ""},
  };
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("lr51-start-" + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  std::filesystem::permissions(folder, std::filesystem::perms::owner_all);
  for (const Row& row : rows) {
    std::vector<std::string> args{LR51_TOOL_START_PROBE};
    args.insert(args.end(), row.args.begin(), row.args.end());
    std::vector<std::string> env{"PATH=/usr/bin:/bin", "HOME=" + folder.string(),
                                 "XDG_RUNTIME_DIR=" + folder.string()};
    env.insert(env.end(), row.env.begin(), row.env.end());
    const Finished r = RunProgram(args, env, folder);
    EXPECT_EQ(r.status, row.status) << row.name << ": " << r.err;
    EXPECT_EQ(r.out, row.out) << row.name;
    EXPECT_EQ(r.err, row.err) << row.name;
  }
  std::filesystem::remove_all(folder);
}

TEST_F(ToolStartTest, DocumentToolWithoutFrameEndsWithoutMessage) {
  EXPECT_EQ(RunDocumentTool(argc, argv, ToolId::kDerezarori, hid,
                            [](ToolContext&) { return std::unique_ptr<QMainWindow>(); }),
            1);
}

}  // namespace
}  // namespace lr51
