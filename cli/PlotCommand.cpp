#include "cli/Commands.h"

namespace lr51::cli {

int RunPlot(const CliCommand& command, CliContext& context) {
  if (!context.drawPlot) return Fail(context, "this build of lr51 cannot draw pictures");
  PlotRequest request;
  request.inputPath = command.inputPath;
  request.outputPath = command.outputPath;
  request.format = PictureFormatOf(command.outputPath).value_or(PictureFormat::kPng);
  request.histogram = command.histogram;
  if (const std::string error = context.drawPlot(request); !error.empty()) {
    return Fail(context, error);
  }
  return kExitOk;
}

}  // namespace lr51::cli
