#pragma once
// The state of one simulated instrument that its handles share with it. A handle keeps
// the core alive, so a handle outlives its instrument safely (it then reads end of file).
// Every field is guarded by `mutex`; the handles, the producer thread and the test call
// in from any thread.

#include <array>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "devicelib/ConfigRecord.h"
#include "devicelib/HidPlatform.h"
#include "sim/SimInstrument.h"
#include "sim/SimLightModel.h"

namespace lr51 {

struct SimReport {
  std::uint8_t length = 0;
  std::array<std::uint8_t, kParameterReportLength> bytes{};
};

// The reports held for one reader, as deep as the operating system's queue.
class SimQueue {
 public:
  bool Push(const SimReport& report);  // false when full: the newest is the one lost
  bool Pop(SimReport& report);
  bool Empty() const { return size_ == 0; }
  std::size_t Size() const { return size_; }
  void Clear() { head_ = size_ = 0; }

 private:
  std::array<SimReport, kSimQueueDepth> ring_{};
  std::size_t head_ = 0;
  std::size_t size_ = 0;
};

// What the core knows of one open handle.
struct SimOpening {
  SimInterface interface = SimInterface::kMeasurement;
  OpenMode mode = OpenMode::kProbe;
  std::uint64_t generation = 0;  // the plug-in the handle was opened in
  SimQueue queue;                // used by working handles only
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
  int Write(SimOpening& opening, std::span<const std::uint8_t> report);

  // Producing; callers hold `mutex`.
  void ProduceLocked(std::size_t count);
  void ProduceValueLocked(std::uint16_t value);
  void SendLocked(SimInterface interface, const SimReport& report);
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
  std::optional<std::size_t> writeLimit;
  std::array<SimOpenFault, 2> openFault{SimOpenFault::kNone, SimOpenFault::kNone};
  bool plugged = true;
  std::uint64_t generation = 0;

  SimCounters counters;
  bool valueSeen = false;  // minValue and maxValue hold a delivered value
  std::vector<SimWrittenReport> written;
  std::vector<SimOpening*> openings;
  std::array<int, 2> openCount{0, 0};
  int readsInFlight = 0;
  int waiting = 0;  // reads blocked on `arrived`: no notify is paid for when there are none

 private:
  void AnswerCommandLocked(std::span<const std::uint8_t> command);
  void TakeLocked(SimOpening& opening, const SimReport& report);
};

constexpr std::size_t Index(SimInterface interface) {
  return interface == SimInterface::kMeasurement ? 0 : 1;
}

}  // namespace lr51
