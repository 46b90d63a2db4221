#include "devicelib/hidapi/UdevInterfaceFacts.h"

#include <sys/stat.h>

#include <cstring>

#include "devicelib/hidapi/UdevDevices.h"

namespace lr51 {

std::optional<InterfaceFacts> ReadInterfaceFacts(const std::string& path) {
  struct stat node {};
  if (stat(path.c_str(), &node) != 0 || !S_ISCHR(node.st_mode)) return std::nullopt;
  const UdevContext context(udev_new());
  if (!context) return std::nullopt;
  const UdevDevice hidraw(udev_device_new_from_devnum(context.get(), 'c', node.st_rdev));
  if (!hidraw) return std::nullopt;
  const char* subsystem = udev_device_get_subsystem(hidraw.get());
  if (subsystem == nullptr || std::strcmp(subsystem, "hidraw") != 0) return std::nullopt;
  const auto ids = IdsOfHidraw(hidraw.get());
  if (!ids) return std::nullopt;

  InterfaceFacts facts;
  facts.vendorId = ids->vendorId;
  facts.productId = ids->productId;
  // Parents returned by udev belong to the child; they are not released here.
  if (udev_device* hid =
          udev_device_get_parent_with_subsystem_devtype(hidraw.get(), "hid", nullptr)) {
    facts.productString = Property(hid, "HID_NAME").value_or("");
    facts.serialString = Property(hid, "HID_UNIQ").value_or("");
  }
  // On USB the device's own descriptors hold the strings, as hidapi reads them.
  if (udev_device* usb =
          udev_device_get_parent_with_subsystem_devtype(hidraw.get(), "usb", "usb_device")) {
    facts.productString = SysAttr(usb, "product").value_or("");
    facts.serialString = SysAttr(usb, "serial").value_or("");
    if (const auto bcd = SysAttr(usb, "bcdDevice"))
      facts.versionNumber = ParseHex16(*bcd).value_or(0);
  }
  // The attribute exists only when the interface has a string of its own.
  if (udev_device* usbInterface =
          udev_device_get_parent_with_subsystem_devtype(hidraw.get(), "usb", "usb_interface")) {
    if (auto text = SysAttr(usbInterface, "interface"); text && !text->empty()) {
      facts.interfaceString = std::move(*text);
    }
  }
  return facts;
}

}  // namespace lr51
