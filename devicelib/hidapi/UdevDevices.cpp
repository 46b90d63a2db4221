#include "devicelib/hidapi/UdevDevices.h"

#include <charconv>

namespace lr51 {
namespace {

std::optional<std::string> Trimmed(const char* value) {
  if (value == nullptr) return std::nullopt;
  std::string text(value);
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  return text;
}

}  // namespace

std::optional<std::uint16_t> ParseHex16(std::string_view text) {
  unsigned long value = 0;
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value, 16);
  if (text.empty() || error != std::errc{} || stop != end || value > 0xFFFF) return std::nullopt;
  return static_cast<std::uint16_t>(value);
}

std::optional<HidIds> ParseHidId(std::string_view text) {
  const auto first = text.find(':');
  if (first == std::string_view::npos) return std::nullopt;
  const auto second = text.find(':', first + 1);
  if (second == std::string_view::npos) return std::nullopt;
  const auto vendor = ParseHex16(text.substr(first + 1, second - first - 1));
  const auto product = ParseHex16(text.substr(second + 1));
  if (!vendor || !product) return std::nullopt;
  return HidIds{*vendor, *product};
}

std::optional<std::string> SysAttr(udev_device* device, const char* name) {
  return Trimmed(udev_device_get_sysattr_value(device, name));
}

std::optional<std::string> Property(udev_device* device, const char* name) {
  return Trimmed(udev_device_get_property_value(device, name));
}

std::optional<HidIds> IdsOfHidraw(udev_device* hidraw) {
  if (udev_device* hid = udev_device_get_parent_with_subsystem_devtype(hidraw, "hid", nullptr)) {
    if (const auto id = Property(hid, "HID_ID")) {
      if (auto ids = ParseHidId(*id)) return ids;
    }
  }
  if (udev_device* usb =
          udev_device_get_parent_with_subsystem_devtype(hidraw, "usb", "usb_device")) {
    const auto vendor = SysAttr(usb, "idVendor");
    const auto product = SysAttr(usb, "idProduct");
    const auto vendorId = vendor ? ParseHex16(*vendor) : std::nullopt;
    const auto productId = product ? ParseHex16(*product) : std::nullopt;
    if (vendorId && productId) return HidIds{*vendorId, *productId};
  }
  return std::nullopt;
}

}  // namespace lr51
