#include "sim/hidraw/UsbDeviceText.h"

#include <sys/sysmacros.h>

#include <cstdio>

namespace lr51::hidraw {
namespace {

std::string Format(const char* format, auto... values) {
  char text[256];
  std::snprintf(text, sizeof text, format, values...);
  return text;
}

std::string Hex(const std::vector<std::uint8_t>& bytes) {
  std::string text;
  for (std::uint8_t b : bytes) text += Format("%02X", b);
  return text;
}

// umockdev's text keeps an attribute on one line: a backslash and a line feed escaped.
std::string Escaped(const std::string& value) {
  std::string text;
  for (char c : value) {
    if (c == '\\') {
      text += "\\\\";
    } else if (c == '\n') {
      text += "\\n";
    } else {
      text += c;
    }
  }
  return text;
}

std::string HidName(const UsbDeviceFacts& f) {
  return f.manufacturer.empty() ? f.product : f.manufacturer + " " + f.product;
}

}  // namespace

UsbDevicePaths PathsOf(const UsbDeviceFacts& f) {
  UsbDevicePaths p;
  const std::string port = Format("%d-%d", f.bus, f.port);
  p.device = Format("/sys/devices/pci0000:00/0000:00:14.0/usb%d/", f.bus) + port;
  unsigned sequence = f.hidSequence;
  for (const UsbInterfaceFacts& i : f.interfaces) {
    const std::string interface = p.device + "/" + port + Format(":1.%d", i.number);
    const std::string hid =
        interface + Format("/0003:%04X:%04X.%04X", f.vendorId, f.productId, sequence++);
    p.interfaces.push_back(interface);
    p.hid.push_back(hid);
    p.hidraw.push_back(hid + Format("/hidraw/hidraw%d", i.hidraw));
  }
  return p;
}

std::string UsbDeviceText(const UsbDeviceFacts& f) {
  const UsbDevicePaths p = PathsOf(f);
  const auto devpath = [](const std::string& sys) { return sys.substr(4); };  // from /devices
  const std::string product = Format("%x/%x/%x", f.vendorId, f.productId, f.bcdDevice);
  std::string text;
  for (std::size_t k = 0; k < f.interfaces.size(); ++k) {
    const UsbInterfaceFacts& i = f.interfaces[k];
    const std::string hidName = p.hid[k].substr(p.hid[k].rfind('/') + 1);
    text += "P: " + devpath(p.hidraw[k]) + "\n";
    text += Format("E: DEVNAME=/dev/hidraw%d\nE: SUBSYSTEM=hidraw\n", i.hidraw);
    text += Format("E: MAJOR=%u\nE: MINOR=%u\nA: dev=%u:%u\n", major(i.node), minor(i.node),
                   major(i.node), minor(i.node));
    // hidapi reads the hid device's uevent through this link, as the kernel has it.
    text += "L: device=../../../" + hidName + "\n\n";

    text += "P: " + devpath(p.hid[k]) + "\n";
    text += "E: SUBSYSTEM=hid\nE: DRIVER=hid-generic\n";
    text += Format("E: HID_ID=0003:%08X:%08X\n", f.vendorId, f.productId);
    text += "E: HID_NAME=" + HidName(f) + "\n";
    text += Format("E: HID_PHYS=usb-0000:00:14.0-%d/input%d\n", f.port, i.number);
    text += "E: HID_UNIQ=" + f.serial + "\n";
    text += Format("E: MODALIAS=hid:b0003g0001v%08Xp%08X\n", f.vendorId, f.productId);
    text += "H: report_descriptor=" + Hex(i.descriptor) + "\n\n";

    text += "P: " + devpath(p.interfaces[k]) + "\n";
    text += "E: SUBSYSTEM=usb\nE: DEVTYPE=usb_interface\nE: DRIVER=usbhid\n";
    text += "E: PRODUCT=" + product + "\nE: INTERFACE=3/0/0\n";
    text += Format("A: bInterfaceNumber=%02x\nA: bInterfaceClass=03\nA: bNumEndpoints=%02x\n",
                   i.number, 2);
    if (i.interfaceString) text += "A: interface=" + Escaped(*i.interfaceString) + "\n";
    text += "\n";
  }
  text += "P: " + devpath(p.device) + "\n";
  text += "E: SUBSYSTEM=usb\nE: DEVTYPE=usb_device\nE: DRIVER=usb\n";
  text += "E: PRODUCT=" + product + "\n";
  text += Format("E: BUSNUM=%03d\nE: DEVNUM=%03d\n", f.bus, f.port + 1);
  text += Format("A: idVendor=%04x\nA: idProduct=%04x\nA: bcdDevice=%04x\n", f.vendorId,
                 f.productId, f.bcdDevice);
  text += "A: manufacturer=" + Escaped(f.manufacturer) + "\n";
  text += "A: product=" + Escaped(f.product) + "\n";
  text += "A: serial=" + Escaped(f.serial) + "\n";
  text += Format("A: busnum=%d\nA: devnum=%d\nA: speed=12\n", f.bus, f.port + 1);
  return text;
}

std::vector<std::uint8_t> VendorReportDescriptor(std::uint8_t usage, std::uint8_t inputBytes,
                                                 std::uint8_t outputBytes) {
  return {
      0x06, 0x00,        0xFF,  // Usage Page (vendor defined 0xFF00)
      0x09, usage,              // Usage
      0xA1, 0x01,               // Collection (Application)
      0x15, 0x00,               //   Logical Minimum (0)
      0x26, 0xFF,        0x00,  //   Logical Maximum (255)
      0x75, 0x08,               //   Report Size (8 bits)
      0x95, inputBytes,         //   Report Count
      0x09, usage,              //   Usage
      0x81, 0x02,               //   Input (Data, Variable, Absolute)
      0x95, outputBytes,        //   Report Count
      0x09, usage,              //   Usage
      0x91, 0x02,               //   Output (Data, Variable, Absolute)
      0xC0,                     // End Collection
  };
}

}  // namespace lr51::hidraw
