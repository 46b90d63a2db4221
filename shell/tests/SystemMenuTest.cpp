#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QTimer>

#include "shell/CAboutDlg.h"
#include "shell/CSystemMenu.h"

namespace lr51 {
namespace {

// Closes every modal window that opens while it lives and remembers the about boxes.
class ModalCloser {
 public:
  ModalCloser() {
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      QWidget* modal = QApplication::activeModalWidget();
      if (!modal) return;
      if (auto* about = qobject_cast<CAboutDlg*>(modal)) aboutBoxes.push_back(about->Tool());
      if (auto* dialog = qobject_cast<QDialog*>(modal)) dialog->reject();
    });
    timer_.start(5);
  }
  std::vector<ToolId> aboutBoxes;

 private:
  QTimer timer_;
};

TEST(SystemMenuTest, CommandIds16To31OpenTheAboutBoxOthersDoNot) {
  QWidget window;
  window.show();
  for (int id = 0; id < 0x40; ++id) {
    ModalCloser closer;
    OnSysCommand(&window, ToolId::kGainpick, id);
    const bool about = id >= 16 && id <= 31;
    EXPECT_EQ(closer.aboutBoxes,
              about ? std::vector<ToolId>{ToolId::kGainpick} : std::vector<ToolId>{})
        << "id " << id;
  }
  for (int id : {0x1010, 0x1F, 0xF010, 0xF100}) {
    ModalCloser closer;
    OnSysCommand(&window, ToolId::kTallyscribe, id);
    EXPECT_EQ(closer.aboutBoxes.size(), id == 0x1F ? 1u : 0u) << "id " << id;
  }
  EXPECT_TRUE(window.isVisible()) << "no other command reached the window";
}

TEST(SystemMenuTest, OtherCommandsGetTheDefaultHandling) {
  QWidget window;
  window.show();
  OnSysCommand(&window, ToolId::kTallyscribe, kScMinimize);
  EXPECT_TRUE(window.windowState() & Qt::WindowMinimized);
  OnSysCommand(&window, ToolId::kTallyscribe, kScRestore);
  EXPECT_FALSE(window.windowState() & Qt::WindowMinimized);
  OnSysCommand(&window, ToolId::kTallyscribe, kScClose);
  EXPECT_FALSE(window.isVisible());
}

TEST(SystemMenuTest, AboutEntryIsASeparatorThenItem16) {
  QWidget window;
  std::vector<int> commands;
  CSystemMenu menu(&window, [&commands](int id) { commands.push_back(id); });
  EXPECT_EQ(window.contextMenuPolicy(), Qt::CustomContextMenu);

  EXPECT_FALSE(AppendAboutEntry(menu, QString()));
  EXPECT_TRUE(menu.Menu()->actions().isEmpty()) << "an empty string 101 adds nothing";

  ASSERT_TRUE(AppendAboutEntry(menu, QStringLiteral("&Informationen zu Tallyscribe...")));
  const QList<QAction*> actions = menu.Menu()->actions();
  ASSERT_EQ(actions.size(), 2);
  EXPECT_TRUE(actions[0]->isSeparator());
  EXPECT_EQ(actions[1]->text(), QStringLiteral("&Informationen zu Tallyscribe..."));
  EXPECT_EQ(actions[1]->data().toInt(), kIdmAboutBox);

  actions[1]->trigger();
  QCoreApplication::processEvents();
  EXPECT_EQ(commands, std::vector<int>{16}) << "the item goes through the system-command handler";
}

}  // namespace
}  // namespace lr51
