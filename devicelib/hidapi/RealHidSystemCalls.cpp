#include "devicelib/hidapi/RealHidSystemCalls.h"

#include <libudev.h>
#include <unistd.h>

#include <mutex>

#include "devicelib/hidapi/UdevInterfaceFacts.h"

namespace lr51 {
namespace {

class Calls final : public HidSystemCalls {
 public:
  int Init() override {
    std::call_once(initOnce_, [this] { initResult_ = hid_init(); });
    return initResult_;
  }
  hid_device_info* Enumerate() override { return hid_enumerate(0, 0); }
  void FreeEnumeration(hid_device_info* list) override { hid_free_enumeration(list); }
  hid_device* OpenPath(const char* path) override { return hid_open_path(path); }
  void Close(hid_device* device) override { hid_close(device); }
  int Write(hid_device* device, const unsigned char* data, std::size_t length) override {
    return hid_write(device, data, length);
  }
  int ReadTimeout(hid_device* device, unsigned char* data, std::size_t length,
                  int milliseconds) override {
    return hid_read_timeout(device, data, length, milliseconds);
  }
  hid_device_info* GetDeviceInfo(hid_device* device) override {
    return hid_get_device_info(device);
  }
  int GetProductString(hid_device* device, wchar_t* text, std::size_t maxChars) override {
    return hid_get_product_string(device, text, maxChars);
  }
  int GetSerialString(hid_device* device, wchar_t* text, std::size_t maxChars) override {
    return hid_get_serial_number_string(device, text, maxChars);
  }
  const wchar_t* Error(hid_device* device) override { return hid_error(device); }

  // hidapi's scan fails outright only when it cannot make a udev context.
  bool CanEnumerate() override {
    udev* context = udev_new();
    if (context == nullptr) return false;
    udev_unref(context);
    return true;
  }

  std::optional<InterfaceFacts> DescribeInterface(const std::string& path) override {
    return ReadInterfaceFacts(path);
  }
  bool NodePresent(const std::string& path) override { return access(path.c_str(), F_OK) == 0; }

 private:
  std::once_flag initOnce_;
  int initResult_ = -1;
};

}  // namespace

std::shared_ptr<HidSystemCalls> RealHidSystemCalls() {
  static const std::shared_ptr<HidSystemCalls> calls = std::make_shared<Calls>();
  return calls;
}

}  // namespace lr51
