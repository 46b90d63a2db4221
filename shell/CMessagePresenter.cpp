#include "shell/CMessagePresenter.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QThread>

namespace lr51 {

CMessagePresenter::CMessagePresenter() = default;

void ShowMessageBox(QWidget* owner, const QString& text, const QString& caption, MessageIcon icon) {
  QMessageBox box(icon == MessageIcon::kError ? QMessageBox::Critical : QMessageBox::Information,
                  caption, text, QMessageBox::Ok, owner);
  box.exec();
}

void CMessagePresenter::Show(QWidget* owner, const QString& text, const QString& caption,
                             MessageIcon icon) {
  if (QThread::currentThread() == thread()) {
    ShowMessageBox(owner, text, caption, icon);
    return;
  }
  // A worker: the window thread shows the box and the worker waits until it is closed.
  // The owner may go while the call is queued (only when a window forgot to await its
  // worker); QPointer turns that into an unowned box instead of a dangling parent.
  {
    const std::lock_guard lock(mutex);
    queued.push_back(Request{QPointer<QWidget>(owner), text, caption, icon});
  }
  QMetaObject::invokeMethod(this, "ShowQueued", Qt::BlockingQueuedConnection);
}

void CMessagePresenter::ShowQueued() {
  Request request;
  {
    const std::lock_guard lock(mutex);
    if (queued.empty()) return;
    request = std::move(queued.front());
    queued.pop_front();
  }
  ShowMessageBox(request.owner.data(), request.text, request.caption, request.icon);
}

}  // namespace lr51
