#include "cli/Commands.h"
#include "cli/shared/InstrumentInfo.h"
#include "cli/shared/InstrumentSelect.h"

namespace lr51::cli {

int RunInfo(const CliCommand& command, CliContext& context) {
  DeviceTable table;
  if (const std::string problem = SelectWithConfig(context, table, command.serial);
      !problem.empty()) {
    return Fail(context, problem);
  }
  const InstrumentInfo info = GatherInfo(context, table);
  CloseDevices(table);

  std::string text;
  if (command.json) {
    text = InfoJson(info);
  } else {
    for (const std::string& line : InfoLines(info)) text += line + "\n";
  }
  if (!context.out.Write(text)) {
    return Fail(context, "cannot write to standard output: " + context.out.ErrorText());
  }
  // Shown as Sensorsheet shows them, but the sheet is not complete: say so.
  if (const std::string problem = IncompleteInfoProblem(info); !problem.empty()) {
    return Fail(context, problem);
  }
  return kExitOk;
}

}  // namespace lr51::cli
