#include "shell/BusyGuard.h"

#include <QMetaObject>

namespace lr51 {

BusyGuard::Scope::~Scope() {
  if (guard_ != nullptr) guard_->Leave();
}

BusyGuard::Scope BusyGuard::Enter() {
  if (busy_) return Scope(nullptr);
  busy_ = true;
  return Scope(this);
}

bool BusyGuard::DeferClose(QWidget* window) {
  if (!busy_) return false;
  closeWhenIdle_ = window;
  return true;
}

void BusyGuard::Leave() {
  busy_ = false;
  QWidget* window = closeWhenIdle_;
  closeWhenIdle_ = nullptr;
  // Posted, not called: the handler that held the scope still runs to its end first.
  // A window that is gone by then takes the call with it.
  if (window != nullptr) {
    QMetaObject::invokeMethod(
        window, [window] { window->close(); }, Qt::QueuedConnection);
  }
}

}  // namespace lr51
