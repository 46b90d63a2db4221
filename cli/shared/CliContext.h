#pragma once
// What a command of lr51 gets of the outside world: the HID platform, where results and
// messages go, the request to stop (Ctrl-C), and the hidraw nodes the user may not open.
// main() wires the real ones; tests wire the simulated instrument and string sinks.

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "cli/shared/OutputSink.h"
#include "cli/shared/PlotRequest.h"
#include "devicelib/HidPlatform.h"

namespace lr51::cli {

// Exit statuses: 0 success, 1 a failure of the instrument, the run or a file, 2 a command
// line that cannot be carried out, 3 a run that went as asked but holds saturated
// readings, 130 a limited run (or any other step) cut short by Ctrl-C. 1 and 130 say more
// than 3 and win.
// A command returns kExitInterrupted for whatever a stop request cut short; lr51 exits
// with the status of the signal that asked for it (stopStatus: 130 for SIGINT, 143 for
// SIGTERM, 129 for SIGHUP).
inline constexpr int kExitOk = 0;
inline constexpr int kExitFailure = 1;
inline constexpr int kExitUsage = 2;
inline constexpr int kExitSaturated = 3;
inline constexpr int kExitInterrupted = 130;

// A hidraw node with the instrument's ids that this user cannot open for reading and
// writing: without the udev rule every interface of the instrument looks like this.
struct HidrawNode {
  std::string path;     // "/dev/hidraw3"
  std::string product;  // the interface's product string, as udev tells it
  std::string serial;
  std::string reason;  // why it cannot be opened, "Permission denied"
};

struct CliContext {
  HidPlatform& hid;
  OutputSink& out;
  OutputSink& err;
  const std::atomic<bool>& stop;  // set by Ctrl-C (SIGINT), SIGTERM and SIGHUP
  bool progress = false;          // standard error is a terminal: show how a run goes
  int in = 0;                     // standard input, for "lr51 convert -" and lr51 dark's answer
  std::string darkFolder{};       // where dark records are kept (DarkFolder); empty: nowhere
  std::function<std::vector<HidrawNode>()> inaccessibleNodes = [] {
    return std::vector<HidrawNode>{};
  };
  // Whether an interface is a simulated instrument's (lr51-sim serves it: the interface
  // says so), and why the virtual bus could not be used at the last listing (empty when it
  // could).
  std::function<bool(const DeviceHandle&)> simulated = [](const DeviceHandle& handle) {
    return handle && handle->Simulated();
  };
  std::function<std::string()> busProblem = [] { return std::string(); };
  // The reports the platform dropped of an open interface since it was opened, because
  // they were not read in time; none where it cannot tell (hidraw drops the newest
  // beyond its queue without a word).
  std::function<std::optional<std::uint64_t>(const DeviceHandle&)> droppedReports =
      [](const DeviceHandle& handle) {
        return handle ? handle->DroppedReports() : std::optional<std::uint64_t>();
      };
  PlotDrawer drawPlot{};  // none: lr51 plot says it cannot draw
  // The status of a command cut short by the stop request: that of its signal.
  std::function<int()> stopStatus = [] { return kExitInterrupted; };
};

// "lr51: <message>" and a line feed on standard error; returns `status`. Nothing, and
// status 0, once the reader of standard output has gone away.
int Fail(CliContext& context, const std::string& message, int status = kExitFailure);

}  // namespace lr51::cli
