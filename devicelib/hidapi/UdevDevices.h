#pragma once
// Small helpers over libudev shared by the interface description and the arrival watch.

#include <libudev.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace lr51 {

struct UdevUnref {
  void operator()(udev* context) const { udev_unref(context); }
  void operator()(udev_device* device) const { udev_device_unref(device); }
  void operator()(udev_monitor* monitor) const { udev_monitor_unref(monitor); }
};
using UdevContext = std::unique_ptr<udev, UdevUnref>;
using UdevDevice = std::unique_ptr<udev_device, UdevUnref>;
using UdevMonitor = std::unique_ptr<udev_monitor, UdevUnref>;

struct HidIds {
  std::uint16_t vendorId = 0;
  std::uint16_t productId = 0;
};

// "0003:000007C0:00001185" (bus, vendor, product), as the hid device's HID_ID gives it.
std::optional<HidIds> ParseHidId(std::string_view text);

// A hexadecimal sysfs number such as idVendor "07c0"; nullopt unless it fits 16 bits.
std::optional<std::uint16_t> ParseHex16(std::string_view text);

// The vendor and product ids of a hidraw device: from its hid parent, else from the
// USB device it belongs to.
std::optional<HidIds> IdsOfHidraw(udev_device* hidraw);

// A sysfs attribute or udev property without its trailing newline; nullopt when absent.
std::optional<std::string> SysAttr(udev_device* device, const char* name);
std::optional<std::string> Property(udev_device* device, const char* name);

}  // namespace lr51
