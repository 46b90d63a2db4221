#pragma once
// lr51 plot's drawing, wired into the program's context by main(): the file read, its
// picture painted without a display (Qt's offscreen platform) and written, never over an
// existing file. (No Qt in this header: the program's own code needs none.)

#include <string>

#include "cli/shared/PlotRequest.h"

namespace lr51::plot {

// Empty on success, else the one-line reason.
std::string DrawPlot(const cli::PlotRequest& request);

}  // namespace lr51::plot
