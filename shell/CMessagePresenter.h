#pragma once
// The real message boxes: a QMessageBox with an OK button, the caption as title and the
// error or information icon, owned by the given window.

#include <QObject>
#include <QPointer>
#include <deque>
#include <mutex>

#include "shell/ToolContext.h"

namespace lr51 {

// Construct it on the window thread (the thread of the QApplication). Show() called on
// that thread runs the box modally there; called on a worker, it hands the box to the
// window thread with a blocking queued call and returns when the user has closed it.
// The window thread must keep dispatching events meanwhile (the wait loop does).
class CMessagePresenter final : public QObject, public MessagePresenter {
  Q_OBJECT
 public:
  CMessagePresenter();
  void Show(QWidget* owner, const QString& text, const QString& caption, MessageIcon icon) override;

 private:
  // A worker's box waits here for the window thread. The hand-over goes through a mutex of
  // our own and a call by name, so no object made on the worker is read on the window
  // thread behind synchronisation that only the Qt library sees.
  struct Request {
    QPointer<QWidget> owner;
    QString text;
    QString caption;
    MessageIcon icon = MessageIcon::kError;
  };
  Q_INVOKABLE void ShowQueued();

  std::mutex mutex;
  std::deque<Request> queued;
};

// The box itself; must run on the window thread.
void ShowMessageBox(QWidget* owner, const QString& text, const QString& caption, MessageIcon icon);

}  // namespace lr51
