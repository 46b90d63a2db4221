#pragma once
// The instrument a run of log or stats reads: entry 0 of the table that found it, and the
// way back to it when it went away (--reconnect): the platform it was found on, its serial
// number and the arrival watch the library has.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <optional>

#include "devicelib/DeviceTable.h"

namespace lr51::cli {

enum class ReturnEnd {
  kBack,     // the instrument is there again, entry 0 of the table, both interfaces open
  kStopped,  // Ctrl-C
  kTimeUp,   // the deadline passed first
};

class RunInstrument {
 public:
  // Entry 0 of `table` is the run's instrument (SelectInstrument).
  RunInstrument(HidPlatform& hid, DeviceTable& table);

  DeviceHandle Measurement() const { return table_.entries[0].measurementHandle; }
  HidPlatform& Platform() const { return hid_; }

  // Lets go of the instrument's interfaces and waits for the instrument with the same
  // serial number to be found again. It looks at once (a silent instrument may still be
  // there), then whenever an interface arrives and once a second besides, so that an
  // arrival the watch missed, or a platform without a watch, costs a second at most.
  // A stop request is answered within a quarter of a second. Without `lookAtOnce` the
  // first look waits for an arrival or a second: an instrument that was found but gave
  // nothing is not opened again and again as fast as it can be listed.
  ReturnEnd AwaitReturn(const std::atomic<bool>& stop,
                        std::optional<std::chrono::steady_clock::time_point> deadline,
                        bool lookAtOnce = true);

 private:
  bool FindAgain();

  HidPlatform& hid_;
  DeviceTable& table_;
  std::uint32_t serial_;
};

}  // namespace lr51::cli
