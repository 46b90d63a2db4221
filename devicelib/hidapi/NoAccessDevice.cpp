#include "devicelib/hidapi/NoAccessDevice.h"

#include <utility>

#include "devicelib/hidapi/Utf16Text.h"

namespace lr51 {

NoAccessDevice::NoAccessDevice(InterfaceFacts facts) : facts_(std::move(facts)) {}

bool NoAccessDevice::GetAttributes(HidAttributes& out) {
  out = {facts_.vendorId, facts_.productId, facts_.versionNumber};
  return true;
}

bool NoAccessDevice::GetProductString(std::u16string& out) {
  out = Utf16FromUtf8(facts_.interfaceString ? *facts_.interfaceString : facts_.productString);
  return true;
}

bool NoAccessDevice::GetSerialString(std::u16string& out) {
  out = Utf16FromUtf8(facts_.serialString);
  return true;
}

ReadResult NoAccessDevice::Read(std::span<std::uint8_t>, std::chrono::milliseconds) {
  return {ReadStatus::kError, 0};
}

int NoAccessDevice::Write(std::span<const std::uint8_t>) { return -1; }

}  // namespace lr51
