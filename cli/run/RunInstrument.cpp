#include "cli/run/RunInstrument.h"

#include <poll.h>

#include <algorithm>
#include <thread>
#include <utility>

namespace lr51::cli {

using std::chrono::milliseconds;
using std::chrono::steady_clock;

namespace {

// Without an arrival the instrument is looked for once a second.
constexpr milliseconds kLookAgain{1000};
// An instrument arrives as two interfaces, one after the other, and its nodes may take a
// moment to be opened: after an arrival it is looked for often, for a while.
constexpr milliseconds kLookSoon{20};
constexpr milliseconds kEagerAfterArrival{2000};
constexpr milliseconds kStopSlice{250};

}  // namespace

RunInstrument::RunInstrument(HidPlatform& hid, DeviceTable& table)
    : hid_(hid), table_(table), serial_(table.entries[0].serialNumber) {}

bool RunInstrument::FindAgain() {
  CloseDevices(table_);
  const int found = FindDevices(hid_, table_);
  for (std::size_t i = 0; i < static_cast<std::size_t>(std::max(found, 0)); ++i) {
    DeviceEntry& entry = table_.entries[i];
    if (entry.serialNumber != serial_ || !entry.measurementHandle || !entry.parameterHandle) {
      continue;
    }
    if (i != 0) std::swap(table_.entries[0], table_.entries[i]);
    // The other instruments' interfaces would only fill their queues.
    for (std::size_t k = 1; k < table_.entries.size(); ++k) {
      table_.entries[k].measurementHandle.reset();
      table_.entries[k].parameterHandle.reset();
    }
    return true;
  }
  CloseDevices(table_);
  return false;
}

ReturnEnd RunInstrument::AwaitReturn(const std::atomic<bool>& stop,
                                     std::optional<steady_clock::time_point> deadline,
                                     bool lookAtOnce) {
  CloseDevices(table_);
  // Watched before the first look, so that an arrival just after it is not missed.
  const auto arrivals = hid_.WatchArrivals();
  steady_clock::time_point nextLook = steady_clock::now();
  steady_clock::time_point eagerUntil = nextLook;
  if (!lookAtOnce) nextLook += kLookAgain;
  for (;;) {
    if (stop.load(std::memory_order_relaxed)) return ReturnEnd::kStopped;
    steady_clock::time_point now = steady_clock::now();
    if (deadline && now >= *deadline) return ReturnEnd::kTimeUp;
    if (now >= nextLook) {
      if (FindAgain()) return ReturnEnd::kBack;
      now = steady_clock::now();
      nextLook = now + (now < eagerUntil ? milliseconds(kLookSoon) : kLookAgain);
    }
    auto wait = std::min<steady_clock::duration>(nextLook - now, kStopSlice);
    if (deadline) wait = std::min<steady_clock::duration>(wait, *deadline - now);
    const auto waitMs = std::chrono::ceil<milliseconds>(std::max(wait, steady_clock::duration{}));
    if (!arrivals) {
      std::this_thread::sleep_for(waitMs);
      continue;
    }
    pollfd watched{arrivals->PollFd(), POLLIN, 0};
    if (poll(&watched, 1, static_cast<int>(waitMs.count())) > 0) {
      bool arrived = false;
      arrivals->Dispatch([&arrived](const std::u16string&) { arrived = true; });
      if (arrived) {
        // Any arrival may be the instrument: a look costs one listing.
        now = steady_clock::now();
        nextLook = now;
        eagerUntil = now + kEagerAfterArrival;
      }
    }
  }
}

}  // namespace lr51::cli
