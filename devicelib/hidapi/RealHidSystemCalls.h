#pragma once
// The HID backend's calls as the real hidapi and udev answer them.

#include <memory>

#include "devicelib/hidapi/HidSystemCalls.h"

namespace lr51 {

// The one instance of the process; hid_init runs once however often Init is called.
std::shared_ptr<HidSystemCalls> RealHidSystemCalls();

}  // namespace lr51
