// lr51: the command-line companion of the suite. Reaches instruments as every tool does,
// real ones through hidapi first, then those a running lr51-sim serves.

#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "cli/CliRun.h"
#include "cli/PlotHelper.h"
#include "cli/SystemAccess.h"

namespace {

std::atomic<bool> gStop{false};

// The file of this program, links resolved (lr51 may be called through one).
std::string ProgramPath() {
  std::vector<char> path(4096);
  const ssize_t n = readlink("/proc/self/exe", path.data(), path.size() - 1);
  return n > 0 ? std::string(path.data(), static_cast<std::size_t>(n)) : std::string("lr51");
}

}  // namespace

int main(int argc, char** argv) {
  // Ctrl-C and SIGTERM are taken by one thread of their own, so no read or write of the
  // others is ever interrupted; the run sees the request before its next read. SIGUSR1
  // ends that thread when the program is done.
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGINT);
  sigaddset(&signals, SIGTERM);
  sigaddset(&signals, SIGUSR1);
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);
  // A reader of standard output that goes away is a failed write (EPIPE), not a signal,
  // so that a run ends with its output whole and its file closed; the command then ends
  // quietly (Fail).
  signal(SIGPIPE, SIG_IGN);
  std::thread signalThread([&signals] {
    for (;;) {
      int received = 0;
      if (sigwait(&signals, &received) != 0 || received == SIGUSR1) return;
      // A second request ends at once: the output may be stuck.
      if (gStop.exchange(true)) _exit(lr51::cli::kExitInterrupted);
    }
  });

  int status = lr51::cli::kExitFailure;
  {
    const std::vector<std::string> args(argv + 1, argv + argc);
    lr51::cli::SystemAccess system;
    lr51::cli::FdSink out(STDOUT_FILENO);
    lr51::cli::FdSink err(STDERR_FILENO);
    lr51::cli::CliContext context{system.Hid(), out, err, gStop};
    context.progress = isatty(STDERR_FILENO) == 1;
    system.Wire(context);
    context.drawPlot = [](const lr51::cli::PlotRequest& request) {
      return lr51::cli::DrawWithHelper(lr51::cli::PlotHelperPath(ProgramPath()), request);
    };
    status = lr51::cli::RunCli(args, context);
  }
  pthread_kill(signalThread.native_handle(), SIGUSR1);
  signalThread.join();
  return status;
}
