#pragma once
// The HID platform of the programs: every interface the machine offers, real ones first,
// then those of the virtual instrument bus (lr51-sim) where a service runs.

#include <functional>
#include <memory>
#include <string>

#include "devicelib/HidPlatform.h"

namespace lr51 {

std::unique_ptr<HidPlatform> MakeSystemPlatform();

// The same, and through `busProblem` why the virtual bus could not be used at the
// platform's last listing (empty when it could, or no service runs), for as long as the
// platform lives.
std::unique_ptr<HidPlatform> MakeSystemPlatform(std::function<std::string()>& busProblem);

}  // namespace lr51
