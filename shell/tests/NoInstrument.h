#pragma once
// A HID platform with nothing plugged in, for shell tests that need a context only.

#include "devicelib/HidPlatform.h"

namespace lr51 {

class NoInstrument final : public HidPlatform {
 public:
  std::optional<std::vector<std::string>> ListInterfaces() override {
    return std::vector<std::string>{};
  }
  DeviceHandle Open(const std::string&, OpenMode) override { return {}; }
  std::unique_ptr<ArrivalSource> WatchArrivals() override { return nullptr; }
  std::shared_ptr<ExchangeLock> ExchangeLockOf(const std::string&, std::u16string_view) override {
    return nullptr;
  }
  std::string RaiseReadingPriority() override { return "reading thread: normal priority"; }
};

}  // namespace lr51
