#include "cli/Commands.h"
#include "cli/InstrumentInfo.h"
#include "cli/InstrumentSelect.h"
#include "devicelib/MeasurementChannel.h"
#include "devicelib/ParameterChannel.h"

namespace lr51::cli {

int RunInfo(const CliCommand& command, CliContext& context) {
  DeviceTable table;
  if (const std::string problem = SelectWithConfig(context, table, command.serial);
      !problem.empty()) {
    return Fail(context, problem);
  }
  InstrumentInfo info;
  info.config = table.config;
  info.firmwareVersion = FirmwareVersionOf(table.entries[0].parameterHandle);
  info.simulated = context.simulated(table.entries[0].parameterHandle);
  if (ReadMeasurement(table) == kMeasurementReportLength) info.actualCode = table.lastAmplification;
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
  if (!info.actualCode)
    return Fail(context, "no measurement report arrived: the active stage is unknown");
  if (!info.firmwareVersion) return Fail(context, "the firmware version could not be read");
  return kExitOk;
}

}  // namespace lr51::cli
