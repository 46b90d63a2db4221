#pragma once
// What a hidraw node answers to an ioctl() of a program: HIDIOCGRDESCSIZE, HIDIOCGRDESC
// and HIDIOCGRAWINFO from the report descriptor and the ids of the device, ENOTTY for
// every other request, as the kernel's hidraw does.

#include <cstdint>
#include <span>

#include "sim/hidraw/PreloadWire.h"

namespace lr51::hidraw {

struct HidrawDeviceFacts {
  std::span<const std::uint8_t> descriptor;
  std::uint16_t vendorId = 0;
  std::uint16_t productId = 0;
};

// Answers `request` (an ioctl) on the preload's connection `fd`.
void AnswerHidrawIoctl(int fd, const PreloadRequest& request, const HidrawDeviceFacts& device);

}  // namespace lr51::hidraw
