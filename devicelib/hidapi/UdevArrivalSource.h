#pragma once
// Arrivals of hidraw interfaces, from a udev monitor on "add" events. Each arrival is
// named by its node and ids: "/dev/hidraw3 HID#VID_07C0&PID_1185".

#include <cstdint>
#include <memory>
#include <string>

#include "devicelib/HidPlatform.h"
#include "devicelib/hidapi/UdevDevices.h"

namespace lr51 {

std::string ArrivalName(const std::string& node, std::uint16_t vendorId, std::uint16_t productId);

class UdevArrivalSource final : public ArrivalSource {
 public:
  // nullptr when the monitor cannot be set up.
  static std::unique_ptr<UdevArrivalSource> Create();

  int PollFd() const override;
  void Dispatch(const Callback& onArrival) override;

 private:
  UdevArrivalSource(UdevContext context, UdevMonitor monitor);

  UdevContext context_;
  UdevMonitor monitor_;
};

}  // namespace lr51
