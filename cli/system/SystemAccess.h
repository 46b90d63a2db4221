#pragma once
// The outside world of lr51 on this machine, for lr51 itself and for every other program
// built on its commands' code: the HID platform (real instruments first, then those a
// running lr51-sim serves), the hidraw nodes this user may not open, the virtual bus's
// problem and the folder of the dark records.

#include <functional>
#include <memory>
#include <string>

#include "cli/shared/CliContext.h"
#include "devicelib/HidPlatform.h"

namespace lr51::cli {

class SystemAccess {
 public:
  SystemAccess();
  SystemAccess(const SystemAccess&) = delete;
  SystemAccess& operator=(const SystemAccess&) = delete;

  HidPlatform& Hid() { return *platform_; }

  // Gives `context` everything above but its platform (which it was made with).
  void Wire(CliContext& context) const;

 private:
  std::function<std::string()> busProblem_;
  std::unique_ptr<HidPlatform> platform_;
};

}  // namespace lr51::cli
