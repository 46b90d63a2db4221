#include "devicelib/SystemPlatform.h"

#include <vector>

#include "devicelib/CompositePlatform.h"
#include "devicelib/hidapi/HidapiPlatform.h"

namespace lr51 {

std::unique_ptr<HidPlatform> MakeSystemPlatform() {
  std::vector<std::unique_ptr<HidPlatform>> members;
  members.push_back(std::make_unique<HidapiPlatform>());
  return std::make_unique<CompositePlatform>(std::move(members));
}

}  // namespace lr51
