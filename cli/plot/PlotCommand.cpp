#include "cli/Commands.h"
#include "shell/process/StopSignals.h"

namespace lr51::cli {

int RunPlot(const CliCommand& command, CliContext& context) {
  if (!context.drawPlot) return Fail(context, "this build of lr51 cannot draw pictures");
  PlotRequest request;
  request.inputPath = command.inputPath;
  request.outputPath = command.outputPath;
  request.format = PictureFormatOf(command.outputPath).value_or(PictureFormat::kPng);
  request.histogram = command.histogram;
  // The wait for the picture passes a stop request on to the drawing.
  const StopSignals::Answering answering;
  if (const std::string error = context.drawPlot(request); !error.empty()) {
    if (context.stop.load(std::memory_order_relaxed)) {
      return Fail(context, "interrupted; no picture was written", kExitInterrupted);
    }
    return Fail(context, error);
  }
  return kExitOk;
}

}  // namespace lr51::cli
