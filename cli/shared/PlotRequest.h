#pragma once
// What lr51 plot is asked to draw, between lr51 and the program that draws it. The
// drawing is a program of its own (lr51-plot, Qt's painting without a display), which
// lr51's main() runs through the context's drawer (CliContext::drawPlot), so that the
// rest of lr51 and its tests need no Qt.

#include <functional>
#include <optional>
#include <string>

namespace lr51::cli {

enum class PictureFormat { kPng, kSvg };

// The picture format a file name asks for by its ending (either case); none for others.
std::optional<PictureFormat> PictureFormatOf(const std::string& path);

struct PlotRequest {
  std::string inputPath;   // an lr51 log, a Tallyscribe log or a Derezarori export
  std::string outputPath;  // never replaced
  PictureFormat format = PictureFormat::kPng;
  bool histogram = false;  // the histogram of a log's values, not its readings over time
};

// Draws the picture; empty on success, else the one-line reason.
using PlotDrawer = std::function<std::string(const PlotRequest& request)>;

}  // namespace lr51::cli
