#include "devicelib/system/SystemPlatform.h"

#include <vector>

#include "devicelib/hidapi/HidapiPlatform.h"
#include "devicelib/system/CompositePlatform.h"
#include "devicelib/vbus/BusConnection.h"
#include "devicelib/vbus/VirtualBusPlatform.h"

namespace lr51 {

std::unique_ptr<HidPlatform> MakeSystemPlatform() {
  std::function<std::string()> unused;
  return MakeSystemPlatform(unused);
}

std::unique_ptr<HidPlatform> MakeSystemPlatform(std::function<std::string()>& busProblem) {
  std::vector<std::unique_ptr<HidPlatform>> members;
  members.push_back(std::make_unique<HidapiPlatform>());
  // Simulated instruments served by lr51-sim come after the real ones.
  auto bus = std::make_unique<vbus::VirtualBusPlatform>(vbus::BusSocketPath());
  const vbus::VirtualBusPlatform* watched = bus.get();
  busProblem = [watched] { return watched->Problem(); };
  members.push_back(std::move(bus));
  return std::make_unique<CompositePlatform>(std::move(members));
}

}  // namespace lr51
