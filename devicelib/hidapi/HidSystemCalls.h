#pragma once
// The calls the HID backend makes into hidapi and udev, behind one narrow interface so
// that the backend's own logic (slicing, report ids, result mapping, lifetimes) can run
// against a stand-in. The production implementation forwards each call unchanged.

#include <hidapi/hidapi.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace lr51 {

// What udev and sysfs say about one hidraw interface, without opening it.
struct InterfaceFacts {
  std::uint16_t vendorId = 0;
  std::uint16_t productId = 0;
  std::uint16_t versionNumber = 0;             // bcdDevice; 0 when the bus has none
  std::string productString;                   // UTF-8: the device's product string
  std::string serialString;                    // UTF-8
  std::optional<std::string> interfaceString;  // UTF-8: present only when the interface has one
};

class HidSystemCalls {
 public:
  virtual ~HidSystemCalls() = default;

  // hidapi, one to one. Calls touching the library's global state (Init, Enumerate,
  // OpenPath, Error(nullptr)) must be made under the backend's process-wide lock.
  virtual int Init() = 0;
  virtual hid_device_info* Enumerate() = 0;  // every HID interface, once per top-level usage
  virtual void FreeEnumeration(hid_device_info* list) = 0;
  virtual hid_device* OpenPath(const char* path) = 0;
  virtual void Close(hid_device* device) = 0;
  virtual int Write(hid_device* device, const unsigned char* data, std::size_t length) = 0;
  // Leaves errno as the read left it.
  virtual int ReadTimeout(hid_device* device, unsigned char* data, std::size_t length,
                          int milliseconds) = 0;
  virtual hid_device_info* GetDeviceInfo(hid_device* device) = 0;
  virtual int GetProductString(hid_device* device, wchar_t* text, std::size_t maxChars) = 0;
  virtual int GetSerialString(hid_device* device, wchar_t* text, std::size_t maxChars) = 0;
  virtual const wchar_t* Error(hid_device* device) = 0;

  // hidapi answers "nothing" both for an empty bus and for a bus it could not scan; this
  // tells the two apart: false when the device manager cannot be reached at all.
  virtual bool CanEnumerate() = 0;

  // udev and sysfs.
  virtual std::optional<InterfaceFacts> DescribeInterface(const std::string& path) = 0;
  virtual bool NodePresent(const std::string& path) = 0;
};

}  // namespace lr51
