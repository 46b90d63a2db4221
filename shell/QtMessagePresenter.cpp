#include "shell/QtMessagePresenter.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QPointer>
#include <QThread>

namespace lr51 {

QtMessagePresenter::QtMessagePresenter() = default;

void ShowMessageBox(QWidget* owner, const QString& text, const QString& caption, MessageIcon icon) {
  QMessageBox box(icon == MessageIcon::kError ? QMessageBox::Critical : QMessageBox::Information,
                  caption, text, QMessageBox::Ok, owner);
  box.exec();
}

void QtMessagePresenter::Show(QWidget* owner, const QString& text, const QString& caption,
                              MessageIcon icon) {
  if (QThread::currentThread() == thread()) {
    ShowMessageBox(owner, text, caption, icon);
    return;
  }
  // A worker: the window thread shows the box and the worker waits until it is closed.
  // The owner may go while the call is queued (only when a window forgot to await its
  // worker); QPointer turns that into an unowned box instead of a dangling parent.
  QPointer<QWidget> guardedOwner(owner);
  QMetaObject::invokeMethod(
      this,
      [guardedOwner, text, caption, icon] {
        ShowMessageBox(guardedOwner.data(), text, caption, icon);
      },
      Qt::BlockingQueuedConnection);
}

}  // namespace lr51
