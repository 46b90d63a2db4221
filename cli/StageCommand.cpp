#include "cli/Commands.h"
#include "cli/InstrumentSelect.h"
#include "devicelib/MeasurementChannel.h"
#include "devicelib/ParameterChannel.h"

namespace lr51::cli {

// Gainpick's Set: find the one instrument, read its configuration, read and drop one
// report, set the stage now and, on request, store it as the start-up stage. Where the
// window stays silent (no configuration) lr51 says so and fails.
int RunStage(const CliCommand& command, CliContext& context) {
  DeviceTable table;
  if (const std::string problem = SelectInstrument(context, table, command.serial);
      !problem.empty()) {
    return Fail(context, problem);
  }
  if (const std::string problem = ReadConfigProblem(table); !problem.empty()) {
    return Fail(context, problem + "; nothing was set");
  }
  ReadMeasurement(table);
  if (SetAmplification(table.entries[0].measurementHandle, command.stage) !=
      kSetAmplificationLength) {
    return Fail(context, "Error: Can not set amplification as actual value");
  }
  if (!command.startup) return kExitOk;
  // The stage set now stays in place even when storing it is refused.
  if (!SetStartupAmplification(table, command.stage)) {
    return Fail(context, "Error: Can not set amplification as startup value");
  }
  context.out.Write("Amplification set as startup value\n");
  return kExitOk;
}

}  // namespace lr51::cli
