#pragma once
// The production HID platform: hidapi on hidraw for listing, opening, reading and
// writing; udev for interface strings, for probes without access and for arrivals.
//
// hidapi keeps one error string for the whole process, written by enumeration and open,
// so both run under one process-wide lock, whatever platform object makes the call.

#include <memory>

#include "devicelib/HidPlatform.h"
#include "devicelib/hidapi/HidSystemCalls.h"

namespace lr51 {

class HidapiPlatform final : public HidPlatform {
 public:
  HidapiPlatform();  // on the real hidapi and udev
  explicit HidapiPlatform(std::shared_ptr<HidSystemCalls> calls);

  // Each interface once, in hidapi's order (hidapi lists one per top-level usage).
  std::optional<std::vector<std::string>> ListInterfaces() override;

  // kProbe and kWorking open the node through hidapi. kProbeNoAccess never opens it: the
  // handle answers attribute and string queries from udev, so a user without rights on
  // the node still sees the instrument's strings.
  DeviceHandle Open(const std::string& path, OpenMode mode) override;

  std::unique_ptr<ArrivalSource> WatchArrivals() override;

  // The instrument's file lock (FileExchangeLock), which every program on its hidraw
  // nodes takes, in whatever process it runs.
  std::shared_ptr<ExchangeLock> ExchangeLockOf(const std::string& path,
                                               std::u16string_view serial) override;

  // rtkit's real-time priority, else a lower nice value (system/ReadingPriority.h): hidraw
  // keeps 63 reports for a reader that falls behind.
  std::string RaiseReadingPriority() override;

 private:
  bool Initialised();  // under the process-wide lock

  const std::shared_ptr<HidSystemCalls> calls_;
  bool initTried_ = false;  // guarded by the process-wide lock
  bool initOk_ = false;
};

}  // namespace lr51
