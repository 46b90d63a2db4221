#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <thread>

#include "shell/CMessagePresenter.h"
#include "shell/WaitLoop.h"

namespace lr51 {
namespace {

QMessageBox* ShownBox() {
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) return box;
  }
  return nullptr;
}

// A worker's box is shown by the window thread, owned by the window, and the worker
// stays in Show() until the user has closed it. The box runs modally inside the wait
// loop's dispatching, so the "user" is a timer of the window thread.
TEST(CMessagePresenterTest, WorkerBoxHopsToTheWindowThreadAndBlocksTheWorker) {
  QWidget owner;
  owner.show();
  CMessagePresenter presenter;
  std::atomic<bool> returned{false};

  struct Seen {
    QThread* thread = nullptr;
    QWidget* parent = nullptr;
    QString text, caption;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    int buttons = 0;
    bool workerWaited = false;
  } seen;
  int ticksOpen = 0;
  QTimer user;
  QObject::connect(&user, &QTimer::timeout, [&] {
    QMessageBox* box = ShownBox();
    if (!box) return;
    if (ticksOpen++ == 0) {
      seen = {box->thread(), box->parentWidget(),
              box->text(),   box->windowTitle(),
              box->icon(),   static_cast<int>(box->buttons().size()),
              false};
    } else if (ticksOpen == 10) {  // the box has been open a while: the worker must still wait
      seen.workerWaited = !returned.load();
      box->button(QMessageBox::Ok)->click();
    }
  });
  user.start(5);

  std::thread worker([&] {
    presenter.Show(&owner, QStringLiteral("An unknown file error occurred."),
                   QStringLiteral("File error"), MessageIcon::kError);
    returned.store(true);
  });
  WaitLoop([&returned] { return returned.load(); });
  worker.join();

  EXPECT_EQ(seen.thread, QApplication::instance()->thread());
  EXPECT_EQ(seen.parent, &owner);
  EXPECT_EQ(seen.text, QStringLiteral("An unknown file error occurred."));
  EXPECT_EQ(seen.caption, QStringLiteral("File error"));
  EXPECT_EQ(seen.icon, QMessageBox::Critical);
  EXPECT_EQ(seen.buttons, 1);
  EXPECT_TRUE(seen.workerWaited);
}

TEST(CMessagePresenterTest, WindowThreadBoxIsModalThere) {
  CMessagePresenter presenter;
  QMessageBox::Icon seen = QMessageBox::NoIcon;
  QString caption;
  QTimer closer;
  QObject::connect(&closer, &QTimer::timeout, [&] {
    if (QMessageBox* box = ShownBox()) {
      seen = box->icon();
      caption = box->windowTitle();
      box->button(QMessageBox::Ok)->click();
    }
  });
  closer.start(5);
  presenter.Show(nullptr, QStringLiteral("Measurement completed"), QStringLiteral("Complete"),
                 MessageIcon::kInformation);
  EXPECT_EQ(seen, QMessageBox::Information);
  EXPECT_EQ(caption, QStringLiteral("Complete"));
}

}  // namespace
}  // namespace lr51
