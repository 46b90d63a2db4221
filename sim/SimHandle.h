#pragma once
// One open interface of a simulated instrument, as a HidDevice.

#include <functional>
#include <memory>
#include <optional>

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
  bool Simulated() const override { return true; }

  // How the bus service streams a working handle's reports instead of reading them one by
  // one: `onQueued` runs whenever a report was queued for this handle or the instrument
  // went away, with the instrument's lock held, so it may only give a signal. TakeQueued
  // then hands over every report queued, oldest first, without waiting and without
  // making one (unlike a read of a free-running instrument); false once the interface is
  // gone.
  void SetQueuedListener(std::function<void()> onQueued);
  bool TakeQueued(const std::function<void(const InputReport&)>& take);
  // Reports lost because this handle's queue was full.
  std::optional<std::uint64_t> DroppedReports() const override;
  // Reports waiting in this handle's queue.
  std::size_t Queued() const;

 private:
  std::shared_ptr<SimCore> core_;
  std::unique_ptr<SimOpening> opening_;
};

}  // namespace lr51
