#include "sim/SimCore.h"

#include <algorithm>

namespace lr51 {
namespace {

constexpr std::uint8_t kReadConfig = 0x00;
constexpr std::uint8_t kStoreStartupStage = 0x02;
constexpr int kStages = 6;

}  // namespace

SimCore::SimCore(std::u16string serialString) : serial(std::move(serialString)) {}

std::unique_ptr<SimOpening> SimCore::Attach(SimInterface interface, OpenMode mode) {
  std::lock_guard lock(mutex);
  if (!plugged) return nullptr;
  const SimOpenFault fault = openFault[Index(interface)];
  const bool probe = mode == OpenMode::kProbe || mode == OpenMode::kProbeNoAccess;
  if ((fault == SimOpenFault::kProbeFails && mode == OpenMode::kProbe) ||
      (fault == SimOpenFault::kAllProbesFail && probe) ||
      (fault == SimOpenFault::kWorkingOpenFails && mode == OpenMode::kWorking)) {
    return nullptr;
  }
  auto opening = std::make_unique<SimOpening>();
  opening->interface = interface;
  opening->mode = mode;
  opening->generation = generation;
  openings.push_back(opening.get());
  ++openCount[Index(interface)];
  return opening;
}

void SimCore::Detach(SimOpening& opening) {
  std::lock_guard lock(mutex);
  std::erase(openings, &opening);
  --openCount[Index(opening.interface)];
}

bool SimCore::Alive(const SimOpening& opening) const {
  return plugged && opening.generation == generation;
}

void SimCore::TakeLocked(SimOpening& opening, const InputReport& report) {
  if (opening.interface == SimInterface::kParameter) {
    ++counters.answersDelivered;
    return;
  }
  if (report.length >= 3) {
    const auto value = static_cast<std::uint16_t>(report.bytes[1] | (report.bytes[2] << 8));
    if (!valueSeen) {
      valueSeen = true;
      counters.minValue = counters.maxValue = value;
    } else {
      counters.minValue = std::min(counters.minValue, value);
      counters.maxValue = std::max(counters.maxValue, value);
    }
  }
  ++counters.delivered;
}

ReadResult SimCore::Read(SimOpening& opening, std::span<std::uint8_t> buffer,
                         std::chrono::milliseconds wait) {
  std::unique_lock lock(mutex);
  if (opening.mode != OpenMode::kWorking) return {ReadStatus::kError, 0};
  ++readsInFlight;
  const auto deadline = std::chrono::steady_clock::now() + wait;
  ReadResult result{ReadStatus::kTimeout, 0};
  for (;;) {
    if (!Alive(opening)) {
      result = {ReadStatus::kEndOfFile, 0};
      break;
    }
    InputReport report;
    if (opening.queue.Pop(report)) {
      const std::size_t n = std::min<std::size_t>(report.length, buffer.size());
      std::copy_n(report.bytes.begin(), n, buffer.begin());
      TakeLocked(opening, report);
      if (wait <= std::chrono::milliseconds{0} && opening.interface == SimInterface::kMeasurement)
        ++counters.deliveredWithoutWait;
      result = {ReadStatus::kOk, n};
      break;
    }
    if (noAnswer && !Paced()) break;
    if (noAnswerReads > 0 && !Paced() && opening.interface == SimInterface::kMeasurement) {
      --noAnswerReads;
      break;
    }
    if (pacing == SimPacing::kFreeRunning && opening.interface == SimInterface::kMeasurement &&
        !noAnswer && wait > std::chrono::milliseconds{0}) {
      ProduceLocked(1);
      continue;
    }
    if (std::chrono::steady_clock::now() >= deadline) break;
    ++waiting;
    arrived.wait_until(lock, deadline);
    --waiting;
  }
  --readsInFlight;
  return result;
}

int SimCore::Write(SimOpening& opening, std::span<const std::uint8_t> report) {
  std::lock_guard lock(mutex);
  if (!Alive(opening) || refuseWrites || refuseWritesTo[Index(opening.interface)]) return -1;
  const std::size_t n =
      std::min(report.size(), writeLimit[Index(opening.interface)].value_or(report.size()));
  // Only a whole report means anything to the instrument.
  const bool whole = n == report.size() && n > 0 && report[0] == 0x00;
  const bool measurement = opening.interface == SimInterface::kMeasurement;
  std::optional<SimCommand> command;
  if (whole && measurement && n == 2) command = SimCommand::kSetStage;
  if (whole && !measurement && n == kParameterReportLength && report[1] == kReadConfig)
    command = SimCommand::kReadConfig;
  if (whole && !measurement && n == kParameterReportLength && report[1] == kStoreStartupStage)
    command = SimCommand::kStoreStartup;
  const SimCommandFault fault =
      command ? commandFault[static_cast<std::size_t>(*command)] : SimCommandFault::kNone;
  if (fault == SimCommandFault::kRefused) return -1;
  const auto accepted = report.first(n);
  written.push_back({opening.interface, {accepted.begin(), accepted.end()}});
  if (written.size() > kSimKeptWrites) written.pop_front();
  if (whole && fault != SimCommandFault::kUnanswered) {
    if (measurement) {
      if (n == 2 && report[1] < kStages) activeStage = report[1];
    } else if (n == kParameterReportLength) {
      AnswerCommandLocked(report);
    }
  }
  return static_cast<int>(n);
}

void SimCore::AnswerCommandLocked(std::span<const std::uint8_t> command) {
  if (noAnswer) return;
  InputReport answer;
  answer.length = static_cast<std::uint8_t>(kParameterReportLength);
  switch (command[1]) {
    case kReadConfig:
      std::copy(configAnswer.begin(), configAnswer.end(), answer.bytes.begin());
      break;
    case kStoreStartupStage:
      answer.bytes[1] = kStoreStartupStage;
      answer.bytes[2] = startupStatus;
      if (startupStatus == 0) startupStage = command[2] & 7;
      break;
    default:
      return;
  }
  SendLocked(SimInterface::kParameter, answer);
}

void SimCore::SendLocked(SimInterface interface, const InputReport& report) {
  bool queued = false;
  for (SimOpening* opening : openings) {
    if (opening->interface != interface || opening->mode != OpenMode::kWorking) continue;
    if (opening->queue.Push(report)) {
      queued = true;
      if (opening->onQueued) opening->onQueued();
    } else {
      ++opening->dropped;
      ++counters.dropped;
    }
  }
  if (queued && waiting > 0) arrived.notify_all();
}

bool SimCore::TakeQueued(SimOpening& opening, const std::function<void(const InputReport&)>& take) {
  std::lock_guard lock(mutex);
  if (!Alive(opening)) return false;
  InputReport report;
  while (opening.queue.Pop(report)) {
    TakeLocked(opening, report);
    take(report);
  }
  return true;
}

void SimCore::SetQueuedListener(SimOpening& opening, std::function<void()> onQueued) {
  std::lock_guard lock(mutex);
  opening.onQueued = std::move(onQueued);
}

void SimCore::ProduceValueLocked(std::uint16_t value) {
  InputReport report;
  report.length = static_cast<std::uint8_t>(std::min<std::size_t>(reportLength, 65));
  report.bytes[1] = static_cast<std::uint8_t>(value & 0xFF);
  report.bytes[2] = static_cast<std::uint8_t>(value >> 8);
  report.bytes[5] = static_cast<std::uint8_t>(0x04 << activeStage);
  ++counters.produced;
  SendLocked(SimInterface::kMeasurement, report);
}

void SimCore::ProduceLocked(std::size_t count) {
  if (!plugged || noAnswer) return;
  for (std::size_t i = 0; i < count; ++i) ProduceValueLocked(model.Next(activeStage, rate));
}

void SimCore::SetPluggedLocked(bool on) {
  if (plugged == on) return;
  plugged = on;
  // A re-plugged instrument is a new connection: handles of the old one stay dead.
  ++generation;
  for (SimOpening* opening : openings) {
    opening->queue.Clear();
    if (opening->onQueued) opening->onQueued();
  }
  if (on) activeStage = std::min(startupStage, kStages - 1);
  arrived.notify_all();
}

}  // namespace lr51
