#pragma once
// One open interface of a simulated instrument, as a HidDevice.

#include <memory>

#include "devicelib/HidPlatform.h"
#include "sim/SimCore.h"

namespace lr51 {

class SimHandle : public HidDevice {
 public:
  SimHandle(std::shared_ptr<SimCore> core, std::unique_ptr<SimOpening> opening);
  ~SimHandle() override;

  bool GetAttributes(HidAttributes& out) override;
  bool GetProductString(std::u16string& out) override;
  bool GetSerialString(std::u16string& out) override;
  ReadResult Read(std::span<std::uint8_t> buffer, std::chrono::milliseconds wait) override;
  int Write(std::span<const std::uint8_t> report) override;

 private:
  std::shared_ptr<SimCore> core_;
  std::unique_ptr<SimOpening> opening_;
};

}  // namespace lr51
