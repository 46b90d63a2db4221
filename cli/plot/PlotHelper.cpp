#include "cli/plot/PlotHelper.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "shell/process/ChildProcess.h"

namespace lr51::cli {
namespace {

// The last line of what the helper wrote on standard error that holds anything: Qt may
// have warned before the reason.
std::string LastLine(const std::string& text) {
  const std::size_t end = text.find_last_not_of("\r\n");
  if (end == std::string::npos) return {};
  const std::size_t newline = text.rfind('\n', end);
  const std::size_t begin = newline == std::string::npos ? 0 : newline + 1;
  return text.substr(begin, end + 1 - begin);
}

// How often the wait for the helper looks at the stop request.
constexpr int kStopLookMs = 50;

}  // namespace

std::string PlotHelperPath(const std::string& programPath) {
  const std::size_t slash = programPath.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : programPath.substr(0, slash);
  return folder + "/" LR51_PLOT_HELPER_FOLDER "/lr51-plot";
}

std::string DrawWithHelper(const std::string& helper, const PlotRequest& request,
                           const std::atomic<bool>& stop) {
  if (access(helper.c_str(), X_OK) != 0) {
    return "cannot draw pictures: " + helper + " is missing (" + std::strerror(errno) + ")";
  }
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0)
    return std::string("cannot draw pictures: ") + std::strerror(errno);
  const pid_t pid =
      StartChild(helper,
                 {helper, request.format == PictureFormat::kSvg ? "svg" : "png",
                  request.histogram ? "1" : "0", request.inputPath, request.outputPath},
                 fds[1]);
  const int startError = errno;
  close(fds[1]);
  if (pid < 0) {
    close(fds[0]);
    return "cannot run " + helper + ": " + std::strerror(startError);
  }
  std::string said;
  char chunk[4096];
  bool passedOn = false;
  for (;;) {
    if (!passedOn && stop.load(std::memory_order_relaxed)) {
      passedOn = true;
      kill(pid, SIGTERM);
      kill(pid, SIGCONT);  // a helper that was stopped takes it too
    }
    pollfd from{fds[0], POLLIN, 0};
    const int ready = poll(&from, 1, kStopLookMs);
    if (ready == 0 || (ready < 0 && errno == EINTR)) continue;
    const ssize_t n = ready > 0 ? read(fds[0], chunk, sizeof chunk) : -1;
    if (n > 0) {
      if (said.size() < 64 * 1024) said.append(chunk, static_cast<std::size_t>(n));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    break;
  }
  close(fds[0]);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return {};
  if (WIFSIGNALED(status)) {
    return helper + " ended by signal " + std::to_string(WTERMSIG(status)) +
           "; no picture was written";
  }
  const std::string reason = LastLine(said);
  return reason.empty() ? helper + " failed with status " + std::to_string(WEXITSTATUS(status))
                        : reason;
}

}  // namespace lr51::cli
