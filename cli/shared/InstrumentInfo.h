#pragma once
// What Sensorsheet shows of an instrument, as the lines of its tree and as JSON.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "cli/shared/CliContext.h"
#include "devicelib/ConfigRecord.h"
#include "devicelib/DeviceTable.h"
#include "devicelib/HidPlatform.h"

namespace lr51::cli {

struct InstrumentInfo {
  ConfigRecord config;
  std::optional<std::uint16_t> firmwareVersion;  // the parameter interface's version number
  std::optional<std::uint8_t> actualCode;        // byte 5 of a report read now
  bool simulated = false;                        // lr51-sim serves it
};

// The version number of the HID attributes; nothing when the handle or the query fails.
std::optional<std::uint16_t> FirmwareVersionOf(const DeviceHandle& parameterHandle);

// "0A1B": a firmware version as lr51 shows it.
std::string FirmwareText(std::uint16_t version);

// What lr51 info shows of entry 0 of `table`, whose configuration has been read: the
// configuration, the firmware version, whether it is simulated and the stage of a report
// read now.
InstrumentInfo GatherInfo(CliContext& context, DeviceTable& table);

// Why the sheet of `info` is not complete, as lr51 info says it; empty when it is.
std::string IncompleteInfoProblem(const InstrumentInfo& info);

// The tree as Sensorsheet builds it, one item a line, two spaces a level, and below it a
// line that says so for a simulated instrument. What cannot be read shows as Sensorsheet
// shows it: the version as CCCC, the active stage as 10^0.
std::vector<std::string> InfoLines(const InstrumentInfo& info);

// The same, as one JSON object: numbers as numbers, the shown texts beside them, and
// null for what could not be read.
std::string InfoJson(const InstrumentInfo& info);

}  // namespace lr51::cli
