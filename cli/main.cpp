// lr51: the command-line companion of the suite. Reaches instruments as every tool does,
// real ones through hidapi first, then those a running lr51-sim serves.

#include <unistd.h>

#include <string>
#include <vector>

#include "cli/CliRun.h"
#include "cli/plot/PlotHelper.h"
#include "cli/system/SystemAccess.h"
#include "shell/process/StopSignals.h"

namespace {

// The file of this program, links resolved (lr51 may be called through one).
std::string ProgramPath() {
  std::vector<char> path(4096);
  const ssize_t n = readlink("/proc/self/exe", path.data(), path.size() - 1);
  return n > 0 ? std::string(path.data(), static_cast<std::size_t>(n)) : std::string("lr51");
}

}  // namespace

int main(int argc, char** argv) {
  // First, before any thread: Ctrl-C, SIGTERM and SIGHUP end a run after a whole line and
  // every other phase at once (StopSignals). A reader of standard output that goes away
  // is a failed write (EPIPE), not a signal, so that a run ends with its output whole and
  // its file closed; the command then ends quietly (Fail).
  lr51::StopSignals signals;
  int status = lr51::cli::kExitFailure;
  {
    const std::vector<std::string> args(argv + 1, argv + argc);
    lr51::cli::SystemAccess system;
    lr51::cli::FdSink out(STDOUT_FILENO);
    lr51::cli::FdSink err(STDERR_FILENO);
    lr51::cli::CliContext context{system.Hid(), out, err, signals.Request()};
    context.progress = isatty(STDERR_FILENO) == 1;
    system.Wire(context);
    context.drawPlot = [&signals](const lr51::cli::PlotRequest& request) {
      return lr51::cli::DrawWithHelper(lr51::cli::PlotHelperPath(ProgramPath()), request,
                                       signals.Request());
    };
    context.stopStatus = [&signals] { return signals.Status(); };
    status = lr51::cli::RunCli(args, context);
  }
  return status;
}
