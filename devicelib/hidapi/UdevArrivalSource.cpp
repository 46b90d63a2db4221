#include "devicelib/hidapi/UdevArrivalSource.h"

#include <poll.h>

#include <cstdio>
#include <cstring>
#include <utility>

#include "devicelib/hidapi/Utf16Text.h"

namespace lr51 {

std::string ArrivalName(const std::string& node, std::uint16_t vendorId, std::uint16_t productId) {
  char ids[32];
  std::snprintf(ids, sizeof ids, " HID#VID_%04X&PID_%04X", static_cast<unsigned>(vendorId),
                static_cast<unsigned>(productId));
  return node + ids;
}

std::unique_ptr<UdevArrivalSource> UdevArrivalSource::Create() {
  UdevContext context(udev_new());
  if (!context) return nullptr;
  UdevMonitor monitor(udev_monitor_new_from_netlink(context.get(), "udev"));
  if (!monitor) return nullptr;
  if (udev_monitor_filter_add_match_subsystem_devtype(monitor.get(), "hidraw", nullptr) < 0 ||
      udev_monitor_enable_receiving(monitor.get()) < 0 || udev_monitor_get_fd(monitor.get()) < 0) {
    return nullptr;
  }
  return std::unique_ptr<UdevArrivalSource>(
      new UdevArrivalSource(std::move(context), std::move(monitor)));
}

UdevArrivalSource::UdevArrivalSource(UdevContext context, UdevMonitor monitor)
    : context_(std::move(context)), monitor_(std::move(monitor)) {}

int UdevArrivalSource::PollFd() const { return udev_monitor_get_fd(monitor_.get()); }

void UdevArrivalSource::Dispatch(const Callback& onArrival) {
  // Receive only what is waiting: the window thread calls this and must never block.
  pollfd waiting{PollFd(), POLLIN, 0};
  while (poll(&waiting, 1, 0) > 0 && (waiting.revents & POLLIN) != 0) {
    const UdevDevice device(udev_monitor_receive_device(monitor_.get()));
    if (!device) break;
    const char* action = udev_device_get_action(device.get());
    if (action == nullptr || std::strcmp(action, "add") != 0) continue;
    const char* devNode = udev_device_get_devnode(device.get());
    const char* sysName = udev_device_get_sysname(device.get());
    std::string name = devNode != nullptr   ? std::string(devNode)
                       : sysName != nullptr ? std::string("/dev/") + sysName
                                            : std::string();
    if (const auto ids = IdsOfHidraw(device.get())) {
      name = ArrivalName(name, ids->vendorId, ids->productId);
    }
    onArrival(Utf16FromUtf8(name));
  }
}

}  // namespace lr51
