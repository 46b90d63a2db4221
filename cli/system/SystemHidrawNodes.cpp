#include "cli/system/SystemHidrawNodes.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include "devicelib/DeviceTable.h"
#include "devicelib/hidapi/UdevInterfaceFacts.h"

namespace lr51::cli {

std::vector<HidrawNode> InaccessibleHidrawNodes() {
  std::vector<HidrawNode> nodes;
  std::error_code error;
  for (const auto& item : std::filesystem::directory_iterator("/dev", error)) {
    const std::string name = item.path().filename().string();
    if (name.rfind("hidraw", 0) != 0) continue;
    const std::string path = item.path().string();
    // The ids come from udev, which needs no access to the node.
    const auto facts = ReadInterfaceFacts(path);
    if (!facts || facts->vendorId != kVendorId || facts->productId != kProductId) continue;
    if (::access(path.c_str(), R_OK | W_OK) == 0) continue;
    HidrawNode node;
    node.reason = std::strerror(errno);
    node.path = path;
    node.product = facts->interfaceString.value_or(facts->productString);
    node.serial = facts->serialString;
    nodes.push_back(std::move(node));
  }
  std::sort(nodes.begin(), nodes.end(),
            [](const HidrawNode& a, const HidrawNode& b) { return a.path < b.path; });
  return nodes;
}

}  // namespace lr51::cli
