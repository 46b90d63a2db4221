#include "devicelib/SystemPlatform.h"

#include <vector>

#include "devicelib/CompositePlatform.h"
#include "devicelib/hidapi/HidapiPlatform.h"
#include "devicelib/vbus/BusConnection.h"
#include "devicelib/vbus/VirtualBusPlatform.h"

namespace lr51 {

std::unique_ptr<HidPlatform> MakeSystemPlatform() {
  std::vector<std::unique_ptr<HidPlatform>> members;
  members.push_back(std::make_unique<HidapiPlatform>());
  // Simulated instruments served by lr51-sim come after the real ones.
  members.push_back(std::make_unique<vbus::VirtualBusPlatform>(vbus::BusSocketPath()));
  return std::make_unique<CompositePlatform>(std::move(members));
}

}  // namespace lr51
