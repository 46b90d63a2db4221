#pragma once
// A simulated instrument: the two interfaces of one photometer, the light it sees, the
// reports it sends and the faults it shows on request.
//
// Reports and pacing. An instrument produces measurement reports in one of four ways:
//   kOnDemand    (the default, for unit tests): nothing is produced unless the test asks,
//                with Emit(n), EmitValues(...) or EmitRaw(...). No wall clock, no thread:
//                values, noise and drift depend only on how many reports were produced.
//   kFreeRunning (for benchmarks): a read that finds its queue empty makes the next
//                report on the spot, so reports come exactly as fast as they are read.
//                A read that does not wait (a wait of 0) only takes what is queued: it
//                asks what has arrived, and nothing arrives without a read that waits.
//   kPaced       (for tool tests and benchmarks): a producer thread sends reports at a chosen
//                rate, as the real instrument does at its own pace.
//   kDriven      (for the bus service): as kPaced, but made by whoever calls ProduceDue()
//                (the service's delivery thread) instead of by a thread of its own, and
//                each report at its own moment, as the instrument sends one report per
//                interrupt transfer: a reader wakes once per report, as a reader of hidraw
//                does, and its time stamps follow the report period. Beyond 8000 a second
//                the reports made within one microframe of the bus (kSimMicroframe) come
//                together, as the transfers of one microframe reach the host together.
//
// Queues. Every working handle of an interface has its own queue of 63 reports, as the
// operating system keeps one per open file. A report is put into every open queue of its
// interface; a queue that is full drops the newest and counts it. A report produced while
// no handle of the measurement interface is open reaches nobody, as with the real thing.
// Probe handles have no queue: they answer attribute and string queries only.
//
// Reads. Read(buffer, wait) takes the oldest queued report. On an empty queue it waits
// at most `wait` for one to arrive (another thread may Emit meanwhile) and then reports
// a timeout, with no read left outstanding. With the no-answer fault set in kOnDemand or
// kFreeRunning mode, a read on an empty queue reports the timeout at once, so a test of
// the 1000 ms bound does not take a second; in kPaced mode it waits the whole bound like
// the real instrument. Reports that were queued before the fault are still delivered.
// After an unplug every read on a handle opened before it reports end of file, also a
// read that is waiting at that moment.
//
// Parameter commands. A 65-byte command on the parameter interface is answered at once,
// into the queue of every working parameter handle: command 0 with the configuration
// answer, command 2 (00 02 k) with a status answer whose byte 2 is StartupStatus()
// (0 = accepted). Other commands are recorded and not answered.
//
// Set amplification. A 2-byte report 00 k on the measurement interface with k in 0..5
// makes stage k active: reports produced after it carry 0x04 << k in byte 5 and a raw
// value scaled by 10^k. Reports already queued keep what they were sent with. A stage
// above 5 is recorded and ignored.
//
// Everything here is safe to call from any thread.

#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "devicelib/ConfigRecord.h"
#include "devicelib/HidPlatform.h"
#include "devicelib/ReportQueue.h"

namespace lr51 {

class SimCore;
class SimPacer;
class SimSchedule;

enum class SimInterface {
  kMeasurement,  // "Photometer", MI_00
  kParameter,    // "LR51 Parameters", MI_01
};

enum class SimPacing { kOnDemand, kFreeRunning, kPaced, kDriven };

// The commands the tools send, each of which can be made to fail on its own: the
// set-amplification report (00 k) and the parameter commands 0 and 2.
enum class SimCommand { kSetStage, kReadConfig, kStoreStartup };
enum class SimCommandFault {
  kNone,
  kRefused,     // its write fails (-1), nothing recorded
  kUnanswered,  // written and recorded; no answer comes, and a stage does not change
};

// Which opens of one interface fail. A probe open that fails with access but works
// without it still lets the interface be found.
enum class SimOpenFault {
  kNone,
  kProbeFails,        // probe with access fails; the no-access probe works
  kAllProbesFail,     // both probe opens fail: the interface cannot be examined
  kWorkingOpenFails,  // probes work; the working open fails
};

inline constexpr std::size_t kSimQueueDepth = kReportQueueDepth;
inline constexpr double kSimDefaultRate = 1000.0;                // reports per second
inline constexpr std::chrono::microseconds kSimMicroframe{125};  // of a high-speed USB bus
// The reports written to an instrument that it remembers (Written()): the latest, so a
// service that runs for long does not grow with every command it was sent.
inline constexpr std::size_t kSimKeptWrites = 4096;

using SimConfigAnswer = std::array<std::uint8_t, kParameterReportLength>;

// One report that reached the instrument, in the order of arrival across both interfaces.
struct SimWrittenReport {
  SimInterface interface = SimInterface::kMeasurement;
  std::vector<std::uint8_t> bytes;
  bool operator==(const SimWrittenReport&) const = default;
};

// What readers got and lost. Delivered, dropped, minimum and maximum count measurement
// reports only (answers on the parameter interface are counted in answersDelivered).
// minValue and maxValue are meaningful once a report of at least 3 bytes was delivered.
struct SimCounters {
  std::uint64_t produced = 0;   // measurement reports sent, whether anyone read them or not
  std::uint64_t delivered = 0;  // measurement reports taken by a read
  // Of those, taken by a read that did not wait: what a reader drops before it begins.
  std::uint64_t deliveredWithoutWait = 0;
  std::uint64_t dropped = 0;  // reports dropped because a queue was full (both interfaces)
  std::uint64_t answersDelivered = 0;
  std::uint16_t minValue = 0;
  std::uint16_t maxValue = 0;
};

// The light the photodiode sees and how the raw value follows it:
//   raw = lightLevel x 10^stage x (1 + driftAmplitude x sin(2 pi t / driftPeriod))
//         x (1 + noise x g) , rounded and held to 0..65535
// where g is a seeded normal deviate and t the instrument's own time: the number of
// reports produced divided by the rate (kSimDefaultRate in kOnDemand mode).
struct SimLight {
  double lightLevel = 20.0;  // raw counts at stage 0 (10^3)
  double noise = 0.005;      // relative standard deviation
  double driftAmplitude = 0.02;
  std::chrono::seconds driftPeriod{60};
  std::uint32_t seed = 1;
};

class SimInstrument {
 public:
  explicit SimInstrument(std::u16string serial = u"0001A2B3");
  ~SimInstrument();  // stops the producer thread; open handles stay safe to use
  SimInstrument(const SimInstrument&) = delete;
  SimInstrument& operator=(const SimInstrument&) = delete;

  // --- identity
  std::u16string Serial() const;
  std::uint16_t VersionNumber() const;  // bcdDevice, default 0x0102
  void SetVersionNumber(std::uint16_t bcd);
  // The default answer: the serial string's number, erase counts 12 and 3, produced
  // 24.12.2021 12:05:00 UTC, photodiode 17 53 25 51, stage codes 0x04 to 0x80.
  static SimConfigAnswer DefaultConfigAnswer(std::uint32_t serialNumber);
  SimConfigAnswer ConfigAnswer() const;
  void SetConfigAnswer(const SimConfigAnswer& answer);

  // --- model
  SimLight Light() const;
  void SetLight(const SimLight& light);  // reseeds the noise
  void SetLightLevel(double lightLevel);
  int ActiveStage() const;                     // 0..5, set by 00 k; default 0
  int StartupStage() const;                    // the stage last stored by an accepted 00 02 k
  std::uint8_t StartupStatus() const;          // status answered to 00 02 k, default 0
  void SetStartupStatus(std::uint8_t status);  // non-zero: the command is refused

  // --- production
  SimPacing Pacing() const;
  void SetPacing(SimPacing pacing, double reportsPerSecond = kSimDefaultRate);
  double Rate() const;
  void Emit(std::size_t count);                            // model values
  void EmitValues(std::span<const std::uint16_t> values);  // exact raw values, active code
  void EmitRaw(std::span<const std::uint8_t> report);      // exactly these bytes
  // kDriven: makes the reports due by `now` and says when to call again; nothing under
  // any other pacing.
  std::optional<std::chrono::steady_clock::time_point> ProduceDue(
      std::chrono::steady_clock::time_point now);

  // --- faults
  void SetNoAnswer(bool on);  // nothing produced, commands unanswered
  // The next `reads` reads that find the measurement queue empty report the timeout at
  // once, as under the no-answer fault (not while paced); a read waiting now is the first.
  // What is queued or emitted meanwhile is still delivered.
  void SetNoAnswerReads(std::uint64_t reads);
  void SetReportLength(std::size_t bytes);  // model reports cut to this length (default 7)
  void SetRefuseWrites(bool on);            // every write fails (-1), nothing recorded
  void SetRefuseWrites(SimInterface interface, bool on);  // every write to this one fails
  void SetCommandFault(SimCommand command, SimCommandFault fault);
  void SetWriteLimit(std::optional<std::size_t> bytes);  // writes accept at most this many
  void SetWriteLimit(SimInterface interface, std::optional<std::size_t> bytes);  // to this one
  void SetOpenFault(SimInterface interface, SimOpenFault fault);
  SimOpenFault OpenFault(SimInterface interface) const;
  bool Plugged() const;  // plugging is the platform's: SimPlatform::Plug / Unplug

  // --- what happened
  SimCounters Counters() const;
  void ResetCounters();
  // The last kSimKeptWrites reports written, oldest first.
  std::vector<SimWrittenReport> Written() const;
  std::vector<std::vector<std::uint8_t>> WrittenTo(SimInterface interface) const;
  void ClearWritten();
  int OpenInterfaces() const;  // handles alive, probes included
  int OpenInterfaces(SimInterface interface) const;
  int ReadsInFlight() const;                         // reads started and not yet returned
  std::size_t Queued(SimInterface interface) const;  // reports waiting, all handles together

  // --- access without a platform (benchmarks, the service); the empty handle when the
  // open fault of this mode applies or the instrument is unplugged.
  DeviceHandle OpenInterface(SimInterface interface, OpenMode mode);
  static std::u16string ProductString(SimInterface interface);

  // Used by SimPlatform.
  void SetPlugged(bool plugged);

 private:
  std::shared_ptr<SimCore> core_;
  std::mutex pacerMutex_;  // SetPacing from two threads starts one producer, not two
  std::unique_ptr<SimPacer> pacer_;
  std::unique_ptr<SimSchedule> schedule_;  // kDriven
};

}  // namespace lr51
