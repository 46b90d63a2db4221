#pragma once
// The tree Sensorsheet shows after a search and lr51 info prints: what the instrument
// stores about itself, as texts, window-free so that the whole tree can be compared line
// by line.

#include <cstdint>
#include <string>
#include <vector>

#include "devicelib/ConfigRecord.h"
#include "devicelib/HidPlatform.h"

namespace lr51 {

struct DeviceInfoItem {
  std::string text;  // UTF-8
  std::vector<DeviceInfoItem> children;

  bool operator==(const DeviceInfoItem&) const = default;
};

// Shown when the parameter interface cannot tell its version number.
inline constexpr std::uint16_t kNoFirmwareVersion = 0xCCCC;

// The version number of the HID attributes of `parameterHandle`; kNoFirmwareVersion when
// the handle is empty or the query fails.
std::uint16_t FirmwareVersion(const DeviceHandle& parameterHandle);

// Root "Lumenrider51-USB" with Hardware, Erase, Photodiode and Amplification below it.
// `actualCode` is the amplification code of a measurement report read now (0 when the
// read failed).
DeviceInfoItem BuildDeviceInfoTree(const ConfigRecord& config, std::uint16_t firmwareVersion,
                                   std::uint8_t actualCode);

// One line per item, depth shown by two spaces each: how tests compare whole trees.
std::vector<std::string> TreeLines(const DeviceInfoItem& root);

}  // namespace lr51
