#include "cli/shared/RunSetup.h"

#include "cli/shared/InstrumentSelect.h"

namespace lr51::cli {

std::string PrepareRun(const CliCommand& command, CliContext& context, DeviceTable& table,
                       RunSetup& setup) {
  if (std::string problem = SelectInstrument(context, table, command.serial); !problem.empty()) {
    return problem;
  }
  return PrepareSettings(command, context, table, setup);
}

std::string PrepareSettings(const CliCommand& command, CliContext& context, DeviceTable& table,
                            RunSetup& setup) {
  setup.settings.limit = command.limit;
  setup.settings.stage = command.stage;
  setup.settings.reconnect = command.reconnect;
  if (command.dark) {
    if (context.darkFolder.empty()) {
      return "no folder for dark records: neither XDG_CONFIG_HOME nor HOME is set";
    }
    std::string error;
    setup.dark = NewestDarkRecord(context.darkFolder, table.entries[0].serialNumber, error);
    if (!setup.dark) return error;
  }
  if (command.autoRange) {
    // The factors of the level column and the steps of the range are the instrument's own.
    if (std::string problem = ReadConfigProblem(table); !problem.empty()) return problem;
    std::string problem;
    setup.settings.autoRange = StageTableExponents(table.config, problem);
    if (!setup.settings.autoRange) return "cannot range automatically: " + problem;
  }
  return {};
}

LogFormat ReadingsFormat(const CliCommand& command, const RunSetup& setup) {
  LogFormat format;
  format.lineEnd = command.lineEnd;
  format.dark = setup.dark;
  format.levels = setup.settings.autoRange;
  format.gaps = command.reconnect;
  return format;
}

}  // namespace lr51::cli
