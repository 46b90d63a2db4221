#pragma once
// lr51 plot's drawing, done by the program lr51-plot (see cli/plot/PlotMain.cpp), which
// is installed beside lr51 in the suite's folder of helper programs.

#include <atomic>
#include <string>

#include "cli/shared/PlotRequest.h"

namespace lr51::cli {

// Where lr51-plot is for an lr51 at `programPath`: <its folder>/<kPlotHelperFolder>.
std::string PlotHelperPath(const std::string& programPath);

// Runs `helper` for `request` and waits for it: empty when it wrote the picture, else the
// one-line reason it gave (or why it could not be run or ended). A stop request (`stop`)
// is passed on to the helper as SIGTERM, which ends it at once without its temporary file,
// and the wait goes on until it has ended: call it from main()'s thread (StartChild).
std::string DrawWithHelper(const std::string& helper, const PlotRequest& request,
                           const std::atomic<bool>& stop);

}  // namespace lr51::cli
