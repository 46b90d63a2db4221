#include "sim/SimHandle.h"

#include "devicelib/DeviceTable.h"

namespace lr51 {

SimHandle::SimHandle(std::shared_ptr<SimCore> core, std::unique_ptr<SimOpening> opening)
    : core_(std::move(core)), opening_(std::move(opening)) {}

SimHandle::~SimHandle() { core_->Detach(*opening_); }

bool SimHandle::GetAttributes(HidAttributes& out) {
  std::lock_guard lock(core_->mutex);
  if (!core_->Alive(*opening_)) return false;
  out = {kVendorId, kProductId, core_->versionNumber};
  return true;
}

bool SimHandle::GetProductString(std::u16string& out) {
  std::lock_guard lock(core_->mutex);
  if (!core_->Alive(*opening_)) return false;
  out = opening_->interface == SimInterface::kMeasurement ? kMeasurementProduct : kParameterProduct;
  return true;
}

bool SimHandle::GetSerialString(std::u16string& out) {
  std::lock_guard lock(core_->mutex);
  if (!core_->Alive(*opening_)) return false;
  out = core_->serial;
  return true;
}

ReadResult SimHandle::Read(std::span<std::uint8_t> buffer, std::chrono::milliseconds wait) {
  return core_->Read(*opening_, buffer, wait);
}

int SimHandle::Write(std::span<const std::uint8_t> report) {
  return core_->Write(*opening_, report);
}

void SimHandle::SetQueuedListener(std::function<void()> onQueued) {
  core_->SetQueuedListener(*opening_, std::move(onQueued));
}

bool SimHandle::TakeQueued(const std::function<void(const InputReport&)>& take) {
  return core_->TakeQueued(*opening_, take);
}

std::optional<std::uint64_t> SimHandle::DroppedReports() const {
  std::lock_guard lock(core_->mutex);
  return opening_->dropped;
}

std::size_t SimHandle::Queued() const {
  std::lock_guard lock(core_->mutex);
  return opening_->queue.Size();
}

}  // namespace lr51
