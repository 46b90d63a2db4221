#include "shell/CloseAllDevices.h"

#include <QCoreApplication>
#include <QWidget>

namespace lr51 {
namespace {
// Claims the number for this event type, so no other registered type takes it.
const int kRegistered = QEvent::registerEventType(WM_CLOSE_ALL_DEVICES);
}  // namespace

CCloseAllDevicesEvent::CCloseAllDevicesEvent(std::uintptr_t wParam, std::intptr_t lParam)
    : QEvent(kCloseAllDevicesEvent), wParam(wParam), lParam(lParam) {
  // Ignored until a view accepts it: QObject::event answers true for every custom event,
  // so that answer cannot tell whether anyone handled it.
  ignore();
}

bool SendCloseAllDevices(QWidget* view) {
  static_cast<void>(kRegistered);
  if (!view) return false;
  CCloseAllDevicesEvent event(2, 0);
  QCoreApplication::sendEvent(view, &event);
  return event.isAccepted();
}

}  // namespace lr51
