#pragma once
// The command line of lr51-hidraw-emu: lr51-sim's options, read by lr51-sim's own parser,
// and the few of its own: who may open the nodes, and a command to run under it.

#include <optional>
#include <string>
#include <vector>

#include "sim/hidraw/HidrawBus.h"
#include "sim/service/SimOptions.h"

namespace lr51::hidraw {

struct EmulatorCommandLine {
  vbus::SimOptions sim;
  NodeAccess access;
  std::vector<std::string> command;  // after "--"; empty: serve until interrupted
};

// Without argv[0]; nullopt with one line in `error` for a command line it cannot carry out.
std::optional<EmulatorCommandLine> ParseEmulatorCommandLine(const std::vector<std::string>& args,
                                                            std::string& error);

std::string EmulatorUsage();

}  // namespace lr51::hidraw
