#include "cli/Acquisition.h"
#include "cli/Commands.h"
#include "cli/InstrumentSelect.h"
#include "cli/RunMessages.h"
#include "cli/StageStats.h"
#include "devicelib/ShownForms.h"

namespace lr51::cli {

int RunStats(const CliCommand& command, CliContext& context) {
  DeviceTable table;
  if (const std::string problem = SelectInstrument(context, table, command.serial);
      !problem.empty()) {
    return Fail(context, problem);
  }
  const std::uint32_t serial = table.entries[0].serialNumber;
  StageStats stats;
  const RunOutcome outcome = Acquire(table.entries[0].measurementHandle, command.limit,
                                     command.stage, context.stop, [&stats](const Reading& r) {
                                       stats.Add(r.code, r.value);
                                       return true;
                                     });
  CloseDevices(table);
  // The figures of what was read are shown also when the run ended early; the status
  // says whether they cover the run asked for.
  std::string text;
  if (command.json) {
    Json document;
    document["serialNumber"] = SerialNumberText(serial);
    document["stages"] = stats.JsonRows();
    text = JsonText(document);
  } else {
    text = stats.Csv(command.lineEnd);
  }
  std::string writeError;
  if (outcome.readings > 0 && !context.out.Write(text)) {
    writeError = "cannot write to standard output: " + context.out.ErrorText();
  }
  const RunReport report = DescribeRun(command, outcome, writeError);
  if (!report.message.empty()) return Fail(context, report.message, report.status);
  return report.status;
}

}  // namespace lr51::cli
