#pragma once
// The command line of lr51-sim: how many instruments it serves and how they behave, or,
// in a second invocation, what a running service is to do. Reading it touches nothing.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "sim/SimInstrument.h"

namespace lr51::vbus {

struct SimOptions {
  bool help = false;
  bool version = false;

  long instruments = 1;
  double rate = kSimDefaultRate;  // reports per second of each instrument
  double light = -1;              // raw counts at stage 0; negative: the model's own level
  std::uint32_t serial = 0x0001A2B3;
  bool unplugged = false;
  std::string socketPath;  // empty: the runtime folder's socket
  bool stats = false;
  bool logWrites = false;

  // Faults.
  bool noAnswer = false;
  bool shortReports = false;
  bool refuseWrites = false;
  bool refuseStartup = false;
  bool parameterFirst = false;
  bool foreignBetween = false;
  bool unknownProduct = false;

  // Control of a running service; -1 when not asked for.
  long controlUnplug = -1;
  long controlPlug = -1;
  double controlLight = -1;
  long controlInstrument = 0;

  bool IsControl() const { return controlUnplug >= 0 || controlPlug >= 0 || controlLight >= 0; }
};

struct SimParseOutcome {
  std::optional<SimOptions> options;
  std::string error;  // one line, without the program's name, when options is empty
};

SimParseOutcome ParseSimCommandLine(const std::vector<std::string>& args);  // without argv[0]

std::string SimUsage();

}  // namespace lr51::vbus
