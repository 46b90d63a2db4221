#include "sim/hidraw/HidrawIoctl.h"

#include <linux/hidraw.h>
#include <sys/ioctl.h>

#include <array>
#include <cerrno>
#include <cstddef>
#include <cstring>

namespace lr51::hidraw {
namespace {

template <typename T>
std::span<const std::uint8_t> BytesOf(const T& value) {
  return {reinterpret_cast<const std::uint8_t*>(&value), sizeof value};
}

}  // namespace

void AnswerHidrawIoctl(int fd, const PreloadRequest& request, const HidrawDeviceFacts& device) {
  const std::uintptr_t arg = request.arg2;
  const auto& descriptor = device.descriptor;
  const bool known = request.arg1 == HIDIOCGRDESCSIZE || request.arg1 == HIDIOCGRDESC ||
                     request.arg1 == HIDIOCGRAWINFO;
  if (!known) {
    CompletePreloadCall(fd, -1, ENOTTY);
    return;
  }
  if (arg == 0) {
    CompletePreloadCall(fd, -1, EFAULT);
    return;
  }
  switch (request.arg1) {
    case HIDIOCGRDESCSIZE: {
      const int size = static_cast<int>(descriptor.size());
      CompletePreloadCall(fd, 0, 0, arg, BytesOf(size));
      return;
    }
    case HIDIOCGRDESC: {
      std::uint32_t size = 0;
      std::array<std::uint8_t, sizeof size> asked{};
      if (!FetchPreloadMemory(fd, arg, asked)) return;  // the loop sees the file closed
      std::memcpy(&size, asked.data(), sizeof size);
      // hidraw refuses a size beyond the descriptor's.
      if (size > descriptor.size()) {
        CompletePreloadCall(fd, -1, EINVAL);
        return;
      }
      CompletePreloadCall(fd, 0, 0, arg + offsetof(hidraw_report_descriptor, value),
                          descriptor.first(size));
      return;
    }
    case HIDIOCGRAWINFO: {
      hidraw_devinfo info{};
      info.bustype = 0x03;  // BUS_USB
      info.vendor = static_cast<__s16>(device.vendorId);
      info.product = static_cast<__s16>(device.productId);
      CompletePreloadCall(fd, 0, 0, arg, BytesOf(info));
    }
  }
}

}  // namespace lr51::hidraw
