#pragma once
// The command line of lr51-sim: how many instruments it serves and how they behave, or,
// in a second invocation, what a running service is to do. Reading it touches nothing.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "sim/SimInstrument.h"
#include "sim/service/SimOptionValues.h"

namespace lr51::vbus {

// The serial numbers of the service's instruments begin here unless told otherwise: a
// number from FFFF0000 up is the simulator's, and no real instrument's.
inline constexpr std::uint32_t kSimFirstSerial = 0xFFFF0001;

struct SimOptions {
  bool help = false;
  bool version = false;

  long instruments = 1;
  double rate = kSimDefaultRate;  // reports per second of each instrument
  double light = -1;              // raw counts at stage 0; negative: the model's own level
  std::uint32_t serial = kSimFirstSerial;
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
  std::vector<SimFault> faults;  // --refuse, --unanswered
  // The configuration answer: these bytes in place of each instrument's own, and these
  // fields set over it.
  std::optional<SimConfigAnswer> configBytes;
  std::vector<std::string> configFields;

  // Control of a running service; -1 when not asked for.
  long controlUnplug = -1;
  long controlPlug = -1;
  double controlLight = -1;
  long controlInstrument = 0;
  std::optional<std::uint32_t> controlForeign;  // vendor << 16 | product

  bool IsControl() const {
    return controlUnplug >= 0 || controlPlug >= 0 || controlLight >= 0 || controlForeign;
  }
};

struct SimParseOutcome {
  std::optional<SimOptions> options;
  std::string error;  // one line, without the program's name, when options is empty
};

SimParseOutcome ParseSimCommandLine(const std::vector<std::string>& args);  // without argv[0]

std::string SimUsage();

}  // namespace lr51::vbus
