#pragma once
// The platform backend of the virtual instrument bus: the interfaces that a running
// lr51-sim serves, listed, opened, read and written like HID interfaces (BusDevice). With
// no service running, listing costs two stat()s. A bus folder that is not private to this
// user, or a service that cannot be reached within a second, counts as serving nothing,
// and Problem() says why.

#include <mutex>
#include <string>

#include "devicelib/HidPlatform.h"

namespace lr51::vbus {

inline constexpr char kPathPrefix[] = "vbus:";

class VirtualBusPlatform : public HidPlatform {
 public:
  explicit VirtualBusPlatform(std::string socketPath);  // usually BusSocketPath()

  std::optional<std::vector<std::string>> ListInterfaces() override;
  DeviceHandle Open(const std::string& path, OpenMode mode) override;
  std::unique_ptr<ArrivalSource> WatchArrivals() override;

  // The instrument's file lock (FileExchangeLock): every program that reaches lr51-sim's
  // instrument takes it, as for a real one.
  std::shared_ptr<ExchangeLock> ExchangeLockOf(const std::string& path,
                                               std::u16string_view serial) override;

  // As on hidraw: the bus too keeps 63 reports for a reader that falls behind.
  std::string RaiseReadingPriority() override;

  // Why the last listing could not use the bus; empty when no service runs or it answered.
  std::string Problem() const;

 private:
  std::string socketPath_;
  mutable std::mutex mutex_;
  std::string problem_;
};

}  // namespace lr51::vbus
