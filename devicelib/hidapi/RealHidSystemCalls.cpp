#include "devicelib/hidapi/RealHidSystemCalls.h"

#include <libudev.h>
#include <limits.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <mutex>

#include "devicelib/hidapi/UdevInterfaceFacts.h"

namespace lr51 {
namespace {

// hidapi 0.13 loses its device record when asked to open a node that is no hidraw node,
// so such a node never gets that far.
bool IsHidrawNode(const char* path) {
  struct stat node {};
  if (stat(path, &node) != 0 || !S_ISCHR(node.st_mode)) return false;
  char link[64];
  std::snprintf(link, sizeof link, "/sys/dev/char/%u:%u/subsystem", major(node.st_rdev),
                minor(node.st_rdev));
  char target[PATH_MAX];
  const ssize_t length = readlink(link, target, sizeof target - 1);
  if (length <= 0) return false;
  target[length] = '\0';
  const char* slash = std::strrchr(target, '/');
  return std::strcmp(slash != nullptr ? slash + 1 : target, "hidraw") == 0;
}

class Calls final : public HidSystemCalls {
 public:
  int Init() override {
    std::call_once(initOnce_, [this] { initResult_ = hid_init(); });
    return initResult_;
  }
  hid_device_info* Enumerate() override { return hid_enumerate(0, 0); }
  void FreeEnumeration(hid_device_info* list) override { hid_free_enumeration(list); }
  hid_device* OpenPath(const char* path) override {
    return IsHidrawNode(path) ? hid_open_path(path) : nullptr;
  }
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
