#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QMainWindow>
#include <QStyle>
#include <QTimer>
#include <cstdio>
#include <cstdlib>

#include "shell/CommandLineAnswer.h"
#include "shell/ToolStart.h"
#include "shell/tests/NoInstrument.h"

namespace lr51 {
namespace {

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

// "Monitor --help" prints and ends; no window and no application object is made, so it
// answers without a display too.
TEST_F(ToolStartTest, HelpAndVersionAreAnsweredBeforeAnyWindow) {
  for (const char* asked : {"--help", "-v"}) {
    char option[16];
    std::snprintf(option, sizeof option, "%s", asked);
    char* args[3] = {name, option, nullptr};
    int count = 2;
    bool made = false;
    const auto factory = [&made](ToolContext&) {
      made = true;
      return std::unique_ptr<QMainWindow>();
    };
    EXPECT_EQ(RunDocumentTool(count, args, ToolId::kMonitor, hid, factory), 0) << asked;
    EXPECT_EQ(RunDialogTool(count, args, ToolId::kGainpick, hid,
                            [&made](ToolContext&) {
                              made = true;
                              return std::unique_ptr<QDialog>();
                            }),
              0)
        << asked;
    EXPECT_FALSE(made) << asked;
  }
}

TEST(CommandLineAnswer, HelpAndVersionAloneAreAnswered) {
  const auto help = CommandLineAnswer(
      {"/usr/bin/lumenrider51-monitor", "-platform", "xcb", "--help"}, ToolId::kMonitor);
  ASSERT_TRUE(help);
  EXPECT_EQ(help->rfind("Usage: lumenrider51-monitor [options]\nThe running curve", 0), 0u)
      << *help;
  EXPECT_NE(help->find("  -h, --help "), std::string::npos) << *help;
  EXPECT_NE(help->find("  -v, --version "), std::string::npos) << *help;
  // The version of the program file's own record.
  EXPECT_EQ(CommandLineAnswer({"Gainpick", "--bogus", "--version"}, ToolId::kGainpick),
            "Gainpick 1.0.2.0\n");
  // Anything else starts the tool, as it always has.
  for (const QStringList& args : {QStringList{"Monitor"}, QStringList{"Monitor", "--bogus"},
                                  QStringList{"Monitor", "-style", "fusion", "file.csv"}}) {
    EXPECT_EQ(CommandLineAnswer(args, ToolId::kMonitor), std::nullopt)
        << args.join(' ').toStdString();
  }
}

TEST_F(ToolStartTest, DocumentToolWithoutFrameEndsWithoutMessage) {
  EXPECT_EQ(RunDocumentTool(argc, argv, ToolId::kDerezarori, hid,
                            [](ToolContext&) { return std::unique_ptr<QMainWindow>(); }),
            1);
}

}  // namespace
}  // namespace lr51
