#pragma once
// Several HID platforms seen as one: their interfaces listed one platform after the
// other, each path opened and its instrument's exchange lock handed out by the platform
// that listed it, their arrivals watched through one descriptor.

#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "devicelib/HidPlatform.h"

namespace lr51 {

class CompositePlatform final : public HidPlatform {
 public:
  explicit CompositePlatform(std::vector<std::unique_ptr<HidPlatform>> members);

  // The members' lists in order; a member that cannot list adds nothing, and only when
  // none can is there no list. A path a member before it listed already is left out.
  std::optional<std::vector<std::string>> ListInterfaces() override;

  // By the member that listed the path; a path never listed is offered to each member
  // in turn.
  DeviceHandle Open(const std::string& path, OpenMode mode) override;

  // nullptr when no member can watch.
  std::unique_ptr<ArrivalSource> WatchArrivals() override;

  // By the member that listed the path, as Open; a path never listed gets the first lock
  // a member gives.
  std::shared_ptr<ExchangeLock> ExchangeLockOf(const std::string& path,
                                               std::u16string_view serial) override;

  // A thread reads from whichever member listed its instrument, and asks for its
  // priority before it reads: the first member asks (the members run in one process).
  std::string RaiseReadingPriority() override;

 private:
  std::optional<std::size_t> OwnerOf(const std::string& path);

  const std::vector<std::unique_ptr<HidPlatform>> members_;
  std::mutex ownersMutex_;
  std::unordered_map<std::string, std::size_t> owners_;  // path -> member that listed it
};

}  // namespace lr51
