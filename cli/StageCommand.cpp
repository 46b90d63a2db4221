#include "cli/Commands.h"
#include "cli/shared/InstrumentSelect.h"
#include "cli/shared/StageSet.h"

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
  const StageSetOutcome outcome = SetStage(table, command.stage, command.startup);
  if (outcome.end != StageSetEnd::kSet) return Fail(context, outcome.message);
  if (command.startup) context.out.Write("Amplification set as startup value\n");
  return kExitOk;
}

}  // namespace lr51::cli
