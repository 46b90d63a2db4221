#pragma once
// The state of one simulated instrument that its handles share with it. A handle keeps
// the core alive, so a handle outlives its instrument safely (it then reads end of file).
// Every field is guarded by `mutex`; the handles, the producer thread and the test call
// in from any thread.

#include <array>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "devicelib/ConfigRecord.h"
#include "devicelib/HidPlatform.h"
#include "devicelib/ReportQueue.h"
#include "sim/SimInstrument.h"
#include "sim/SimLightModel.h"

namespace lr51 {

// What the core knows of one open handle.
struct SimOpening {
  SimInterface interface = SimInterface::kMeasurement;
  OpenMode mode = OpenMode::kProbe;
  std::uint64_t generation = 0;  // the plug-in the handle was opened in
  ReportQueue queue;             // used by working handles only
  std::uint64_t dropped = 0;     // reports this handle's full queue lost
  // Runs, under the core's lock, when a report was queued here or the instrument went away.
  std::function<void()> onQueued;
};

class SimCore {
 public:
  explicit SimCore(std::u16string serial);

  // nullptr when unplugged or when the interface's open fault refuses this mode.
  std::unique_ptr<SimOpening> Attach(SimInterface interface, OpenMode mode);
  void Detach(SimOpening& opening);
  bool Alive(const SimOpening& opening) const;  // caller holds `mutex`
  ReadResult Read(SimOpening& opening, std::span<std::uint8_t> buffer,
                  std::chrono::milliseconds wait);
  bool TakeQueued(SimOpening& opening, const std::function<void(const InputReport&)>& take);
  void SetQueuedListener(SimOpening& opening, std::function<void()> onQueued);
  int Write(SimOpening& opening, std::span<const std::uint8_t> report);

  // Reports come at a rate by the clock, not when a test or a read asks for them.
  bool Paced() const { return pacing == SimPacing::kPaced || pacing == SimPacing::kDriven; }

  // Producing; callers hold `mutex`.
  void ProduceLocked(std::size_t count);
  void ProduceValueLocked(std::uint16_t value);
  void SendLocked(SimInterface interface, const InputReport& report);
  void SetPluggedLocked(bool plugged);

  mutable std::mutex mutex;
  std::condition_variable arrived;  // a report was queued or the instrument went away

  std::u16string serial;
  std::uint16_t versionNumber = 0x0102;
  SimConfigAnswer configAnswer{};
  SimLightModel model;
  int activeStage = 0;
  int startupStage = 0;
  std::uint8_t startupStatus = 0;
  SimPacing pacing = SimPacing::kOnDemand;
  double rate = kSimDefaultRate;

  bool noAnswer = false;
  std::uint64_t noAnswerReads = 0;  // measurement reads still to fail at once
  std::size_t reportLength = 7;
  bool refuseWrites = false;
  std::array<bool, 2> refuseWritesTo{false, false};        // by interface
  std::array<SimCommandFault, 3> commandFault{};           // by SimCommand
  std::array<std::optional<std::size_t>, 2> writeLimit{};  // by interface
  std::array<SimOpenFault, 2> openFault{SimOpenFault::kNone, SimOpenFault::kNone};
  bool plugged = true;
  std::uint64_t generation = 0;

  SimCounters counters;
  bool valueSeen = false;                // minValue and maxValue hold a delivered value
  std::deque<SimWrittenReport> written;  // the last kSimKeptWrites
  std::vector<SimOpening*> openings;
  std::array<int, 2> openCount{0, 0};
  int readsInFlight = 0;
  int waiting = 0;  // reads blocked on `arrived`: no notify is paid for when there are none

 private:
  void AnswerCommandLocked(std::span<const std::uint8_t> command);
  void TakeLocked(SimOpening& opening, const InputReport& report);
};

constexpr std::size_t Index(SimInterface interface) {
  return interface == SimInterface::kMeasurement ? 0 : 1;
}

}  // namespace lr51
