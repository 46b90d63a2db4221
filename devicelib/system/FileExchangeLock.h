#pragma once
// The exchange lock of an instrument that programs share across processes: the file lock
// of InstrumentLock, on instrument-<serial>.lock in the suite's runtime folder, with the
// turn beside it. The hidapi and virtual-bus platforms hand it out.

#include <memory>
#include <string>
#include <string_view>

#include "devicelib/HidPlatform.h"

namespace lr51 {

class FileExchangeLock final : public ExchangeLock {
 public:
  explicit FileExchangeLock(std::u16string_view serial) : serial_(serial) {}

  std::unique_ptr<Hold> Take(std::chrono::milliseconds wait) override;
  std::string Problem() override;

 private:
  const std::u16string serial_;
};

}  // namespace lr51
