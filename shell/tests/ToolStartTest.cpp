#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QMainWindow>
#include <QStyle>
#include <QTimer>
#include <cstdlib>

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
};

Seen Look(ToolContext& context) {
  return {true, QCoreApplication::organizationName(), QApplication::style()->name().toLower(),
          !QApplication::windowIcon().isNull(), &context.hid};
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
}

TEST_F(ToolStartTest, DocumentToolWithoutFrameEndsWithoutMessage) {
  EXPECT_EQ(RunDocumentTool(argc, argv, ToolId::kDerezarori, hid,
                            [](ToolContext&) { return std::unique_ptr<QMainWindow>(); }),
            1);
}

}  // namespace
}  // namespace lr51
