#include "devicelib/Transport.h"

#include <array>

#include "devicelib/ResultCodes.h"

namespace lr51 {
namespace {

// The operating system holds 64 reports for a reader at most; an interface that never
// stops sending cannot keep the caller beyond a few times that.
constexpr int kMostDropped = 256;
constexpr std::size_t kLongestReport = 65;

}  // namespace

int ReadReport(const DeviceHandle& handle, std::uint8_t* buffer, std::uint8_t length) {
  if (!handle || buffer == nullptr) return kInvalidHandle;
  // The local copy keeps the interface open for the whole read, even if the table that
  // holds the handle lets go of it meanwhile.
  const DeviceHandle device = handle;
  const ReadResult r = device->Read({buffer, length}, kReadWait);
  switch (r.status) {
    case ReadStatus::kOk:
      return static_cast<int>(r.bytes);
    case ReadStatus::kTimeout:
      return kReadTimeout;
    case ReadStatus::kEndOfFile:
      return kEndOfFile;
    case ReadStatus::kResultFailed:
      return kResultFailed;
    case ReadStatus::kWaitFailed:
      return kWaitSetupFailed;
    case ReadStatus::kError:
      break;
  }
  return kReadError;
}

int DropWaitingReports(const DeviceHandle& handle) {
  if (!handle) return 0;
  const DeviceHandle device = handle;
  std::array<std::uint8_t, kLongestReport> buffer{};
  int dropped = 0;
  while (dropped < kMostDropped &&
         device->Read(buffer, std::chrono::milliseconds{0}).status == ReadStatus::kOk) {
    ++dropped;
  }
  return dropped;
}

int WriteReport(const DeviceHandle& handle, const std::uint8_t* buffer, std::uint8_t length) {
  if (!handle || buffer == nullptr) return kInvalidHandle;
  const DeviceHandle device = handle;
  const int written = device->Write({buffer, length});
  return written >= 0 ? written : kWriteFailed;
}

}  // namespace lr51
