#pragma once
// lr51 run in-process against simulated instruments, with its output collected.

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "cli/CliRun.h"
#include "cli/testing/StringSink.h"
#include "shell/files/testing/TempFolder.h"
#include "sim/SimPlatform.h"

namespace lr51::cli {

struct CliResult {
  int status = -1;
  std::string out;
  std::string err;
};

struct CliHarness {
  SimPlatform platform;
  StringSink out;
  StringSink err;
  std::atomic<bool> stop{false};
  std::vector<HidrawNode> nodes;
  bool simulated = false;  // every instrument counts as served by lr51-sim
  std::string busProblem;
  int in = -1;             // what the command reads as standard input
  std::string darkFolder;  // where lr51 dark keeps its records

  // The light every instrument sees: steady, so each stage reads 20 x 10^stage.
  static void MakeSteady(SimInstrument& instrument) {
    SimLight light;
    light.noise = 0;
    light.driftAmplitude = 0;
    instrument.SetLight(light);
  }

  SimInstrument& AddSteady(std::u16string serial = u"0001A2B3",
                           SimPacing pacing = SimPacing::kFreeRunning,
                           double rate = kSimDefaultRate) {
    SimInstrument& instrument = platform.AddInstrument(std::move(serial));
    MakeSteady(instrument);
    instrument.SetPacing(pacing, rate);
    return instrument;
  }

  CliResult Run(const std::vector<std::string>& args) {
    CliContext context{platform, out, err, stop};
    context.inaccessibleNodes = [this] { return nodes; };
    context.simulated = [this](const DeviceHandle& handle) { return simulated && handle; };
    context.busProblem = [this] { return busProblem; };
    context.in = in;
    context.darkFolder = darkFolder;
    // What this command wrote, not what the commands before it on the harness wrote.
    const std::size_t outBefore = out.Text().size();
    const std::size_t errBefore = err.Text().size();
    CliResult result;
    result.status = RunCli(args, context);
    result.out = out.Text().substr(outBefore);
    result.err = err.Text().substr(errBefore);
    return result;
  }
};

// A folder of its own for the files a test writes, and their bytes.
using testing::ReadFile;
using testing::TempFolder;
using testing::WriteFile;

// The lines of a CSV text without their line ends (a line feed, unless told otherwise);
// false in `whole` when one lacks it. A CR before a line feed stays in the line.
inline std::vector<std::string> CsvLines(const std::string& text, bool* whole = nullptr,
                                         std::string_view lineEnd = "\n") {
  std::vector<std::string> lines;
  std::size_t start = 0;
  bool ok = true;
  while (start < text.size()) {
    const auto end = text.find(lineEnd, start);
    if (end == std::string::npos) {
      ok = false;
      lines.push_back(text.substr(start));
      break;
    }
    lines.push_back(text.substr(start, end - start));
    start = end + lineEnd.size();
  }
  if (whole) *whole = ok;
  return lines;
}

inline std::vector<std::string> Fields(const std::string& line) {
  std::vector<std::string> fields(1);
  for (const char c : line) {
    if (c == ',') {
      fields.emplace_back();
    } else {
      fields.back() += c;
    }
  }
  return fields;
}

// Waits (bounded) for a condition another thread makes true.
inline bool Eventually(const std::function<bool()>& condition,
                       std::chrono::seconds bound = std::chrono::seconds(20)) {
  const auto deadline = std::chrono::steady_clock::now() + bound;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

// The reports the instrument handed to the run's reads: those that waited in the queue
// when the run began are dropped without a wait, not read.
inline std::uint64_t ReadByTheRun(const SimInstrument& instrument) {
  const SimCounters c = instrument.Counters();
  return c.delivered - c.deliveredWithoutWait;
}

// Waits until the instrument has handed out `count` readings, then runs `action`.
inline std::thread After(SimInstrument& instrument, std::uint64_t count,
                         std::function<void()> action) {
  return std::thread([&instrument, count, action = std::move(action)] {
    // Bounded, so a run that ends early cannot leave the test waiting for ever.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (instrument.Counters().delivered < count && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    action();
  });
}

// Once the run waits for its first report (nothing queued, a read in flight), the
// instrument makes `burst` reports at once: the reader's queue keeps 63, and the rest are
// lost during the run. Once the reader has taken those it makes `after` more.
inline std::thread LoseReportsWhenTheRunWaits(SimInstrument& instrument, std::uint16_t burst,
                                              std::uint16_t after) {
  return std::thread([&instrument, burst, after] {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    const auto waitsWithNothingQueued = [&] {
      while (
          (instrument.ReadsInFlight() == 0 || instrument.Queued(SimInterface::kMeasurement) > 0) &&
          std::chrono::steady_clock::now() < deadline) {
        std::this_thread::yield();
      }
    };
    waitsWithNothingQueued();
    instrument.EmitValues(std::vector<std::uint16_t>(burst, 20));
    waitsWithNothingQueued();
    instrument.EmitValues(std::vector<std::uint16_t>(after, 20));
  });
}

}  // namespace lr51::cli
