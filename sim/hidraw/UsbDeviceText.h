#pragma once
// A USB HID device as the kernel shows it in sysfs, in the text form umockdev's testbed
// reads (umockdev_testbed_add_from_string): the USB device with its ids and strings, and
// for each interface the usb_interface, its hid device (HID_ID, HID_NAME, HID_UNIQ and the
// report descriptor) and its hidraw device with the /dev/hidrawN node.

#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace lr51::hidraw {

struct UsbInterfaceFacts {
  int number = 0;                              // bInterfaceNumber
  std::optional<std::string> interfaceString;  // sysfs has the attribute only where it exists
  std::vector<std::uint8_t> descriptor;        // the HID report descriptor
  int hidraw = 0;                              // N of /dev/hidrawN
  dev_t node = 0;                              // the node's device number
};

struct UsbDeviceFacts {
  int bus = 1;
  int port = 1;
  std::uint16_t vendorId = 0;
  std::uint16_t productId = 0;
  std::uint16_t bcdDevice = 0;
  std::string manufacturer;
  std::string product;
  std::string serial;
  unsigned hidSequence = 1;  // the kernel's count of HID devices, in their names
  std::vector<UsbInterfaceFacts> interfaces;
};

// Sysfs paths (from /sys on) of what the text describes, parents before children.
struct UsbDevicePaths {
  std::string device;
  std::vector<std::string> interfaces;
  std::vector<std::string> hid;
  std::vector<std::string> hidraw;
};

UsbDevicePaths PathsOf(const UsbDeviceFacts& facts);
std::string UsbDeviceText(const UsbDeviceFacts& facts);

// The report descriptor of an interface on the vendor's usage page whose reports carry no
// report id: `inputBytes` and `outputBytes` bytes each.
std::vector<std::uint8_t> VendorReportDescriptor(std::uint8_t usage, std::uint8_t inputBytes,
                                                 std::uint8_t outputBytes);

}  // namespace lr51::hidraw
