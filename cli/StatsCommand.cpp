#include "cli/Acquisition.h"
#include "cli/Commands.h"
#include "cli/RunMessages.h"
#include "cli/RunSetup.h"
#include "cli/StageStats.h"
#include "devicelib/ShownForms.h"

namespace lr51::cli {

int RunStats(const CliCommand& command, CliContext& context) {
  DeviceTable table;
  RunSetup setup;
  if (const std::string problem = PrepareRun(command, context, table, setup); !problem.empty()) {
    return Fail(context, problem);
  }
  const std::uint32_t serial = table.entries[0].serialNumber;
  std::optional<StatsDark> dark;
  if (setup.dark) {
    dark.emplace();
    for (int stage = 0; stage < kStageCount; ++stage) {
      dark->offsets[static_cast<std::size_t>(stage)] = setup.dark->Offset(stage);
    }
    dark->record = setup.dark->name;
  }
  StageStats stats;
  RunOutcome outcome;
  {
    RunInstrument instrument(context.hid, table);
    outcome = Acquire(
        instrument, setup.settings, context.stop,
        [&](const Reading& r) {
          const int stage = AmplificationStage(r.code);
          const bool staged = dark && stage >= 0 && stage < kStageCount;
          stats.Add(r.code, r.value, staged ? dark->offsets[static_cast<std::size_t>(stage)] : 0.0);
          return true;
        },
        [&context](std::chrono::microseconds gap) { Fail(context, GapText(gap) + "; going on"); });
  }
  CloseDevices(table);
  // The figures of what was read are shown also when the run ended early; the status
  // says whether they cover the run asked for.
  std::string text;
  const StatsDark* darkRows = dark ? &*dark : nullptr;
  if (command.json) {
    Json document;
    document["serialNumber"] = SerialNumberText(serial);
    if (dark) document["darkRecord"] = dark->record;
    document["stages"] = stats.JsonRows(darkRows);
    if (command.reconnect) {
      Json gaps = Json::array();
      for (const auto gap : outcome.gaps) gaps.push_back(static_cast<double>(gap.count()) / 1e6);
      document["gaps"] = gaps;
    }
    // Reports lost on their way during the run; null where the platform cannot know.
    document["droppedReports"] = outcome.dropped ? Json(*outcome.dropped) : Json(nullptr);
    text = JsonText(document);
  } else {
    text = stats.Csv(command.lineEnd, darkRows);
  }
  std::string writeError;
  if (outcome.readings > 0 && !context.out.Write(text)) {
    writeError = "cannot write to standard output: " + context.out.ErrorText();
  }
  return Tell(context, DescribeRun(command, outcome, writeError));
}

}  // namespace lr51::cli
