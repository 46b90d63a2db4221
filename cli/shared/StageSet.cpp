#include "cli/shared/StageSet.h"

#include "cli/shared/InstrumentSelect.h"
#include "devicelib/MeasurementChannel.h"
#include "devicelib/ParameterChannel.h"

namespace lr51::cli {

StageSetOutcome SetStage(DeviceTable& table, int stage, bool startup) {
  StageSetOutcome outcome;
  if (std::string problem = ReadConfigProblem(table, &outcome.lockNotHad); !problem.empty()) {
    outcome.end = StageSetEnd::kNoConfig;
    outcome.message = problem + "; nothing was set";
    return outcome;
  }
  ReadMeasurement(table);
  if (SetAmplification(table.entries[0].measurementHandle, stage) != kSetAmplificationLength) {
    outcome.end = StageSetEnd::kActualRefused;
    outcome.message = "Error: Can not set amplification as actual value";
    return outcome;
  }
  // The stage set now stays in place even when storing it is refused.
  if (startup && !SetStartupAmplification(table, stage)) {
    outcome.end = StageSetEnd::kStartupRefused;
    outcome.message = "Error: Can not set amplification as startup value";
  }
  return outcome;
}

}  // namespace lr51::cli
