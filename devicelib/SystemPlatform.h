#pragma once
// The HID platform of the programs: every interface the machine offers, real ones first,
// then those of the virtual instrument bus (lr51-sim) where a service runs.

#include <memory>

#include "devicelib/HidPlatform.h"

namespace lr51 {

std::unique_ptr<HidPlatform> MakeSystemPlatform();

}  // namespace lr51
