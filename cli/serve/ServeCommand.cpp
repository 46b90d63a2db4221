#include <memory>
#include <string>

#include "cli/run/Acquisition.h"
#include "cli/serve/MetricsServer.h"
#include "cli/serve/ServeCommand.h"
#include "cli/serve/ServeMetrics.h"
#include "cli/shared/RunMessages.h"
#include "cli/shared/RunSetup.h"
#include "devicelib/ShownForms.h"
#include "shell/process/StopSignals.h"

namespace lr51::cli {

int RunServe(const CliCommand& command, CliContext& context) {
  // The port first: a service that cannot be reached is refused before the instrument
  // is touched.
  std::string error;
  std::unique_ptr<MetricsServer> server = MetricsServer::Start(command.listen, error);
  if (!server) return Fail(context, error);

  DeviceTable table;
  RunSetup setup;
  if (const std::string problem = PrepareRun(command, context, table, setup); !problem.empty()) {
    return Fail(context, problem);
  }
  // From here on a stop request ends the run; the service stops answering with it.
  const StopSignals::Answering answering;
  const LogFormat format = ReadingsFormat(command, setup);
  const DeviceEntry& entry = table.entries[0];
  const std::string serial = SerialNumberText(entry.serialNumber);
  const auto metrics = std::make_shared<ServeMetrics>(
      serial, context.simulated(entry.measurementHandle), format, LR51_VERSION_TEXT);
  server->Serve(metrics);
  Fail(context, "serving " + serial + " on http://" + server->Address().Text() + "/metrics",
       kExitOk);

  RunOutcome outcome;
  {
    RunInstrument instrument(context.hid, table);
    outcome = Acquire(
        instrument, setup.settings, context.stop,
        [&](const Reading& reading) {
          metrics->Add(reading, context.droppedReports(instrument.Measurement()));
          return true;
        },
        [&context](std::chrono::microseconds gap) { Fail(context, GapText(gap) + "; going on"); },
        [&metrics] { metrics->Away(); });
  }
  // No scrape answers from an instrument that is closed.
  server.reset();
  CloseDevices(table);
  return Tell(context, DescribeRun(command, outcome, std::string()));
}

}  // namespace lr51::cli
