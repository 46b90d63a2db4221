#include "cli/shared/InstrumentSelect.h"

#include <utility>

#include "devicelib/ParameterChannel.h"
#include "devicelib/ResultCodes.h"
#include "devicelib/ShownForms.h"

namespace lr51::cli {

const char kUdevRuleHint[] =
    "install the udev rule 70-lumenrider51.rules (see 'The udev rule' in the README), then "
    "plug the instrument in again";

int Fail(CliContext& context, const std::string& message, int status) {
  // A reader of standard output that has gone away ("lr51 log | head") has all it
  // wanted: the command ends as coreutils end, quietly and with status 0, whatever
  // became of the rest.
  if (context.out.ReaderGone()) return kExitOk;
  context.err.Write("lr51: " + message + "\n");
  return status;
}

std::string NotFoundText(CliContext& context, std::optional<std::uint32_t> serial) {
  std::string text =
      serial ? "no instrument with serial number " + SerialNumberText(*serial) + " found"
             : std::string("no Lumenrider51-K7 found");
  // A simulated instrument is not found while its service refuses the connection.
  if (const std::string why = context.busProblem(); !why.empty()) {
    text += " (virtual bus not used: " + why + ")";
  }
  return text;
}

std::string SelectInstrument(CliContext& context, DeviceTable& table,
                             std::optional<std::uint32_t> serial) {
  const int found = FindDevices(context.hid, table);
  std::size_t chosen = 0;
  if (serial) {
    bool match = false;
    for (std::size_t i = 0; i < static_cast<std::size_t>(found) && !match; ++i) {
      if (table.entries[i].serialNumber == *serial) {
        chosen = i;
        match = true;
      }
    }
    if (!match) return NotFoundText(context, serial) + " (see lr51 list)";
  } else if (found == 0) {
    const auto nodes = context.inaccessibleNodes();
    if (!nodes.empty()) {
      return "the instrument is there but this user may not open it: " + std::string(kUdevRuleHint);
    }
    return NotFoundText(context, std::nullopt);
  } else if (found > 1) {
    return std::to_string(found) + " instruments found; choose one with --serial (see lr51 list)";
  }
  if (chosen != 0) std::swap(table.entries[0], table.entries[chosen]);
  const DeviceEntry& entry = table.entries[0];
  // Listed, but an interface does not open: found through a probe without access rights
  // (then this user may not open its nodes), or gone between the listing and the opening.
  if (!entry.measurementHandle || !entry.parameterHandle) {
    if (!context.inaccessibleNodes().empty()) {
      return "the instrument " + SerialNumberText(entry.serialNumber) +
             " is there but this user may not open it: " + kUdevRuleHint;
    }
    // One that went away while it was listed may not have told its serial number.
    const std::string which =
        entry.serialNumber != 0 ? " " + SerialNumberText(entry.serialNumber) : std::string();
    return "the instrument" + which +
           " was found but could not be opened: it may have gone away (see lr51 list)";
  }
  return {};
}

std::string ReadConfigProblem(DeviceTable& table, bool* lockNotHad) {
  table.config = ConfigRecord{};
  const int result = ReadConfig(table);
  if (result == static_cast<int>(kParameterReportLength)) return {};
  // Not written: where the instrument's lock could not be had, that is the reason.
  const std::shared_ptr<ExchangeLock>& lock = table.entries[0].exchangeLock;
  if (result == kWriteFailed && lock) {
    if (const std::string problem = lock->Problem(); !problem.empty()) {
      if (lockNotHad) *lockNotHad = true;
      return "the instrument's lock cannot be had, so nothing was asked of it: " + problem;
    }
  }
  return "the instrument did not answer the configuration request (" + std::to_string(result) + ")";
}

std::string SelectWithConfig(CliContext& context, DeviceTable& table,
                             std::optional<std::uint32_t> serial) {
  if (std::string problem = SelectInstrument(context, table, serial); !problem.empty()) {
    return problem;
  }
  return ReadConfigProblem(table);
}

}  // namespace lr51::cli
