#pragma once
// WM_CLOSE_ALL_DEVICES: the document tools' frame tells its view to let the instrument
// go before the frame closes. A custom QEvent type with the message's number.

#include <QEvent>
#include <cstdint>

class QWidget;

namespace lr51 {

inline constexpr int WM_CLOSE_ALL_DEVICES = 0x8000 + 100;  // WM_APP + 100 = 32868
inline constexpr auto kCloseAllDevicesEvent = static_cast<QEvent::Type>(WM_CLOSE_ALL_DEVICES);

class CCloseAllDevicesEvent final : public QEvent {
 public:
  CCloseAllDevicesEvent(std::uintptr_t wParam, std::intptr_t lParam);
  std::uintptr_t WParam() const { return wParam; }
  std::intptr_t LParam() const { return lParam; }

 private:
  std::uintptr_t wParam;
  std::intptr_t lParam;
};

// Sends the message to `view` synchronously with the parameters 2 and 0 and returns
// once it is handled; whether the view accepted it. A null view is ignored (false).
// A view answers it in event(): `if (e->type() == kCloseAllDevicesEvent) { ...;
// e->accept(); return true; }`. The event arrives ignored.
bool SendCloseAllDevices(QWidget* view);

}  // namespace lr51
