#include "sim/SimInstrument.h"

#include <algorithm>

#include "devicelib/DeviceTable.h"
#include "sim/SimCore.h"
#include "sim/SimHandle.h"
#include "sim/SimPacer.h"
#include "sim/SimSchedule.h"

namespace lr51 {
namespace {

void PutLittle(SimConfigAnswer& a, std::size_t at, std::uint32_t value, std::size_t bytes) {
  for (std::size_t i = 0; i < bytes; ++i) a[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

// 24.12.2021 12:05:00 UTC
constexpr std::int32_t kDefaultProductionDate = 1640347500;

}  // namespace

SimInstrument::SimInstrument(std::u16string serial)
    : core_(std::make_shared<SimCore>(std::move(serial))) {
  core_->configAnswer = DefaultConfigAnswer(ParseSerialNumber(core_->serial));
}

SimInstrument::~SimInstrument() {
  pacer_.reset();
  // Handles still held somewhere see the instrument as gone, not as silent.
  std::lock_guard lock(core_->mutex);
  core_->SetPluggedLocked(false);
}

SimConfigAnswer SimInstrument::DefaultConfigAnswer(std::uint32_t serialNumber) {
  SimConfigAnswer a{};
  PutLittle(a, 3, 0x0102, 2);  // word0 to word4: kept by the tools, used by none
  PutLittle(a, 5, 0x0001, 2);
  PutLittle(a, 7, 0x0006, 2);
  PutLittle(a, 13, serialNumber, 4);
  PutLittle(a, 17, 12, 2);  // erase count
  PutLittle(a, 19, 3, 2);   // erase parameter
  PutLittle(a, 21, static_cast<std::uint32_t>(kDefaultProductionDate), 4);
  // Photodiode, most significant byte first: BPX65, 850 nm, 50 %, 7.5 mm2, silicon.
  a[25] = 0x17;
  a[26] = 0x53;
  a[27] = 0x25;
  a[28] = 0x51;
  for (std::size_t stage = 0; stage < 6; ++stage) PutLittle(a, 29 + 2 * stage, 0x04u << stage, 2);
  return a;
}

std::u16string SimInstrument::Serial() const {
  std::lock_guard lock(core_->mutex);
  return core_->serial;
}

std::uint16_t SimInstrument::VersionNumber() const {
  std::lock_guard lock(core_->mutex);
  return core_->versionNumber;
}

void SimInstrument::SetVersionNumber(std::uint16_t bcd) {
  std::lock_guard lock(core_->mutex);
  core_->versionNumber = bcd;
}

SimConfigAnswer SimInstrument::ConfigAnswer() const {
  std::lock_guard lock(core_->mutex);
  return core_->configAnswer;
}

void SimInstrument::SetConfigAnswer(const SimConfigAnswer& answer) {
  std::lock_guard lock(core_->mutex);
  core_->configAnswer = answer;
}

SimLight SimInstrument::Light() const {
  std::lock_guard lock(core_->mutex);
  return core_->model.Light();
}

void SimInstrument::SetLight(const SimLight& light) {
  std::lock_guard lock(core_->mutex);
  core_->model.Set(light);
}

void SimInstrument::SetLightLevel(double lightLevel) {
  std::lock_guard lock(core_->mutex);
  core_->model.SetLightLevel(lightLevel);
}

int SimInstrument::ActiveStage() const {
  std::lock_guard lock(core_->mutex);
  return core_->activeStage;
}

int SimInstrument::StartupStage() const {
  std::lock_guard lock(core_->mutex);
  return core_->startupStage;
}

std::uint8_t SimInstrument::StartupStatus() const {
  std::lock_guard lock(core_->mutex);
  return core_->startupStatus;
}

void SimInstrument::SetStartupStatus(std::uint8_t status) {
  std::lock_guard lock(core_->mutex);
  core_->startupStatus = status;
}

SimPacing SimInstrument::Pacing() const {
  std::lock_guard lock(core_->mutex);
  return core_->pacing;
}

double SimInstrument::Rate() const {
  std::lock_guard lock(core_->mutex);
  return core_->rate;
}

void SimInstrument::SetPacing(SimPacing pacing, double reportsPerSecond) {
  std::lock_guard pacerLock(pacerMutex_);
  pacer_.reset();
  {
    std::lock_guard lock(core_->mutex);
    core_->pacing = pacing;
    core_->rate = reportsPerSecond > 0.0 ? reportsPerSecond : kSimDefaultRate;
    // A read waiting on an empty queue must see that it may now make its own report.
    core_->arrived.notify_all();
  }
  schedule_.reset();
  if (pacing == SimPacing::kPaced) pacer_ = std::make_unique<SimPacer>(core_, Rate());
  if (pacing == SimPacing::kDriven) {
    schedule_ =
        std::make_unique<SimSchedule>(Rate(), std::chrono::steady_clock::now(), kSimMicroframe);
  }
}

std::optional<std::chrono::steady_clock::time_point> SimInstrument::ProduceDue(
    std::chrono::steady_clock::time_point now) {
  std::lock_guard pacerLock(pacerMutex_);
  if (!schedule_) return std::nullopt;
  if (const std::uint64_t due = schedule_->TakeDue(now); due > 0) {
    std::lock_guard lock(core_->mutex);
    core_->ProduceLocked(due);
  }
  return schedule_->NextBatch(now);
}

void SimInstrument::Emit(std::size_t count) {
  std::lock_guard lock(core_->mutex);
  core_->ProduceLocked(count);
}

void SimInstrument::EmitValues(std::span<const std::uint16_t> values) {
  std::lock_guard lock(core_->mutex);
  if (!core_->plugged || core_->noAnswer) return;
  for (std::uint16_t v : values) core_->ProduceValueLocked(v);
}

void SimInstrument::EmitRaw(std::span<const std::uint8_t> bytes) {
  std::lock_guard lock(core_->mutex);
  if (!core_->plugged || core_->noAnswer) return;
  InputReport report;
  report.length = static_cast<std::uint8_t>(std::min(bytes.size(), report.bytes.size()));
  std::copy_n(bytes.begin(), report.length, report.bytes.begin());
  ++core_->counters.produced;
  core_->SendLocked(SimInterface::kMeasurement, report);
}

void SimInstrument::SetNoAnswer(bool on) {
  std::lock_guard lock(core_->mutex);
  core_->noAnswer = on;
  core_->arrived.notify_all();
}

void SimInstrument::SetNoAnswerReads(std::uint64_t reads) {
  std::lock_guard lock(core_->mutex);
  core_->noAnswerReads = reads;
  core_->arrived.notify_all();
}

void SimInstrument::SetReportLength(std::size_t bytes) {
  std::lock_guard lock(core_->mutex);
  core_->reportLength = std::min<std::size_t>(bytes, kParameterReportLength);
}

void SimInstrument::SetRefuseWrites(bool on) {
  std::lock_guard lock(core_->mutex);
  core_->refuseWrites = on;
}

void SimInstrument::SetRefuseWrites(SimInterface interface, bool on) {
  std::lock_guard lock(core_->mutex);
  core_->refuseWritesTo[Index(interface)] = on;
}

void SimInstrument::SetCommandFault(SimCommand command, SimCommandFault fault) {
  std::lock_guard lock(core_->mutex);
  core_->commandFault[static_cast<std::size_t>(command)] = fault;
}

void SimInstrument::SetWriteLimit(std::optional<std::size_t> bytes) {
  std::lock_guard lock(core_->mutex);
  core_->writeLimit.fill(bytes);
}

void SimInstrument::SetWriteLimit(SimInterface interface, std::optional<std::size_t> bytes) {
  std::lock_guard lock(core_->mutex);
  core_->writeLimit[Index(interface)] = bytes;
}

void SimInstrument::SetOpenFault(SimInterface interface, SimOpenFault fault) {
  std::lock_guard lock(core_->mutex);
  core_->openFault[Index(interface)] = fault;
}

SimOpenFault SimInstrument::OpenFault(SimInterface interface) const {
  std::lock_guard lock(core_->mutex);
  return core_->openFault[Index(interface)];
}

bool SimInstrument::Plugged() const {
  std::lock_guard lock(core_->mutex);
  return core_->plugged;
}

void SimInstrument::SetPlugged(bool plugged) {
  std::lock_guard lock(core_->mutex);
  core_->SetPluggedLocked(plugged);
}

SimCounters SimInstrument::Counters() const {
  std::lock_guard lock(core_->mutex);
  return core_->counters;
}

void SimInstrument::ResetCounters() {
  std::lock_guard lock(core_->mutex);
  core_->counters = {};
  core_->valueSeen = false;
}

std::vector<SimWrittenReport> SimInstrument::Written() const {
  std::lock_guard lock(core_->mutex);
  return {core_->written.begin(), core_->written.end()};
}

std::vector<std::vector<std::uint8_t>> SimInstrument::WrittenTo(SimInterface interface) const {
  std::lock_guard lock(core_->mutex);
  std::vector<std::vector<std::uint8_t>> out;
  for (const SimWrittenReport& w : core_->written) {
    if (w.interface == interface) out.push_back(w.bytes);
  }
  return out;
}

void SimInstrument::ClearWritten() {
  std::lock_guard lock(core_->mutex);
  core_->written.clear();
}

int SimInstrument::OpenInterfaces() const {
  std::lock_guard lock(core_->mutex);
  return core_->openCount[0] + core_->openCount[1];
}

int SimInstrument::OpenInterfaces(SimInterface interface) const {
  std::lock_guard lock(core_->mutex);
  return core_->openCount[Index(interface)];
}

int SimInstrument::ReadsInFlight() const {
  std::lock_guard lock(core_->mutex);
  return core_->readsInFlight;
}

std::size_t SimInstrument::Queued(SimInterface interface) const {
  std::lock_guard lock(core_->mutex);
  std::size_t n = 0;
  for (const SimOpening* opening : core_->openings) {
    if (opening->interface == interface) n += opening->queue.Size();
  }
  return n;
}

DeviceHandle SimInstrument::OpenInterface(SimInterface interface, OpenMode mode) {
  auto opening = core_->Attach(interface, mode);
  if (!opening) return {};
  return std::make_shared<SimHandle>(core_, std::move(opening));
}

std::u16string SimInstrument::ProductString(SimInterface interface) {
  return interface == SimInterface::kMeasurement ? kMeasurementProduct : kParameterProduct;
}

}  // namespace lr51
