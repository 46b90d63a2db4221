#include "devicelib/hidapi/HidapiPlatform.h"

#include <mutex>
#include <unordered_set>
#include <utility>

#include "devicelib/hidapi/HidapiDevice.h"
#include "devicelib/hidapi/NoAccessDevice.h"
#include "devicelib/hidapi/RealHidSystemCalls.h"
#include "devicelib/hidapi/UdevArrivalSource.h"
#include "devicelib/system/FileExchangeLock.h"
#include "devicelib/system/ReadingPriority.h"

namespace lr51 {
namespace {

std::mutex& ProcessWideLock() {
  static std::mutex lock;
  return lock;
}

}  // namespace

HidapiPlatform::HidapiPlatform() : HidapiPlatform(RealHidSystemCalls()) {}

HidapiPlatform::HidapiPlatform(std::shared_ptr<HidSystemCalls> calls) : calls_(std::move(calls)) {}

bool HidapiPlatform::Initialised() {
  if (!initTried_) {
    initOk_ = calls_->Init() == 0;
    initTried_ = true;
  }
  return initOk_;
}

std::optional<std::vector<std::string>> HidapiPlatform::ListInterfaces() {
  std::lock_guard lock(ProcessWideLock());
  if (!Initialised()) return std::nullopt;
  const auto free = [this](hid_device_info* list) { calls_->FreeEnumeration(list); };
  const std::unique_ptr<hid_device_info, decltype(free)> list(calls_->Enumerate(), free);
  if (!list) {
    // An empty bus is a list, only a bus that cannot be scanned is none.
    if (!calls_->CanEnumerate()) return std::nullopt;
    return std::vector<std::string>{};
  }
  std::vector<std::string> paths;
  std::unordered_set<std::string> seen;
  for (const hid_device_info* info = list.get(); info != nullptr; info = info->next) {
    if (info->path != nullptr && seen.insert(info->path).second) paths.emplace_back(info->path);
  }
  return paths;
}

DeviceHandle HidapiPlatform::Open(const std::string& path, OpenMode mode) {
  if (mode == OpenMode::kProbeNoAccess) {
    auto facts = calls_->DescribeInterface(path);
    if (!facts) return {};
    return std::make_shared<NoAccessDevice>(std::move(*facts));
  }
  hid_device* device = nullptr;
  {
    std::lock_guard lock(ProcessWideLock());
    if (!Initialised()) return {};
    device = calls_->OpenPath(path.c_str());
  }
  if (device == nullptr) return {};
  try {
    return std::make_shared<HidapiDevice>(calls_, device, path);
  } catch (...) {
    calls_->Close(device);
    throw;
  }
}

std::unique_ptr<ArrivalSource> HidapiPlatform::WatchArrivals() {
  return UdevArrivalSource::Create();
}

std::shared_ptr<ExchangeLock> HidapiPlatform::ExchangeLockOf(const std::string&,
                                                             std::u16string_view serial) {
  return std::make_shared<FileExchangeLock>(serial);
}

std::string HidapiPlatform::RaiseReadingPriority() { return lr51::RaiseReadingPriority(); }

}  // namespace lr51
