#pragma once
// An interface the user may not open: what udev and sysfs say about it, so that its
// attributes and strings can still be queried, as a probe without access rights allows.
// It can neither read nor write.

#include "devicelib/HidPlatform.h"
#include "devicelib/hidapi/HidSystemCalls.h"

namespace lr51 {

class NoAccessDevice final : public HidDevice {
 public:
  explicit NoAccessDevice(InterfaceFacts facts);

  bool GetAttributes(HidAttributes& out) override;
  bool GetProductString(std::u16string& out) override;
  bool GetSerialString(std::u16string& out) override;
  ReadResult Read(std::span<std::uint8_t> buffer, std::chrono::milliseconds wait) override;
  int Write(std::span<const std::uint8_t> report) override;

 private:
  const InterfaceFacts facts_;  // taken when opened and never changed: needs no lock
};

}  // namespace lr51
