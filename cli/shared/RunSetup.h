#pragma once
// What a run of log or stats needs before its first read, found out before anything is
// written: the instrument, its dark record (--dark) and its stage table (--auto-range).

#include <optional>
#include <string>

#include "cli/dark/DarkRecord.h"
#include "cli/log/LogFormat.h"
#include "cli/run/Acquisition.h"
#include "cli/shared/CliCommand.h"
#include "cli/shared/CliContext.h"
#include "devicelib/DeviceTable.h"

namespace lr51::cli {

struct RunSetup {
  RunSettings settings;
  std::optional<DarkRecord> dark;
};

// Finds the instrument into entry 0 of `table` and reads what the command's options need.
// Empty on success; else the one-line message of what is missing.
std::string PrepareRun(const CliCommand& command, CliContext& context, DeviceTable& table,
                       RunSetup& setup);

// The same for the instrument already in entry 0: the settings of the command's run, its
// dark record and stage table.
std::string PrepareSettings(const CliCommand& command, CliContext& context, DeviceTable& table,
                            RunSetup& setup);

// What the readings of the run turn into, as the options asked: the line end, the dark
// record, the stage table of the levels, the gaps of --reconnect.
LogFormat ReadingsFormat(const CliCommand& command, const RunSetup& setup);

}  // namespace lr51::cli
