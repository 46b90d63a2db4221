#include "devicelib/system/FileExchangeLock.h"

#include <utility>

#include "devicelib/system/InstrumentLock.h"

namespace lr51 {
namespace {

class FileHold final : public ExchangeLock::Hold {
 public:
  explicit FileHold(InstrumentLock lock) : lock_(std::move(lock)) {}

 private:
  InstrumentLock lock_;
};

}  // namespace

std::unique_ptr<ExchangeLock::Hold> FileExchangeLock::Take(std::chrono::milliseconds wait) {
  InstrumentLock lock = InstrumentLock::Take(serial_, wait);
  if (!lock.Held()) return nullptr;
  return std::make_unique<FileHold>(std::move(lock));
}

std::string FileExchangeLock::Problem() { return InstrumentLock::Problem(serial_); }

}  // namespace lr51
