#pragma once
// Describes a hidraw interface from udev and sysfs alone, without opening its node.

#include <optional>
#include <string>

#include "devicelib/hidapi/HidSystemCalls.h"

namespace lr51 {

// `path` is the node hidapi lists ("/dev/hidraw3"); nullopt when it is no hidraw node.
std::optional<InterfaceFacts> ReadInterfaceFacts(const std::string& path);

}  // namespace lr51
