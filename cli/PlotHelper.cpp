#include "cli/PlotHelper.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

extern char** environ;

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

}  // namespace

std::string PlotHelperPath(const std::string& programPath) {
  const std::size_t slash = programPath.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : programPath.substr(0, slash);
  return folder + "/" LR51_PLOT_HELPER_FOLDER "/lr51-plot";
}

std::string DrawWithHelper(const std::string& helper, const PlotRequest& request) {
  if (access(helper.c_str(), X_OK) != 0) {
    return "cannot draw pictures: " + helper + " is missing (" + std::strerror(errno) + ")";
  }
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0)
    return std::string("cannot draw pictures: ") + std::strerror(errno);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], STDERR_FILENO);
  std::vector<std::string> words = {helper, request.format == PictureFormat::kSvg ? "svg" : "png",
                                    request.histogram ? "1" : "0", request.inputPath,
                                    request.outputPath};
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  pid_t pid = -1;
  const int spawned = posix_spawn(&pid, helper.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(fds[1]);
  if (spawned != 0) {
    close(fds[0]);
    return "cannot run " + helper + ": " + std::strerror(spawned);
  }
  std::string said;
  char chunk[4096];
  for (;;) {
    const ssize_t n = read(fds[0], chunk, sizeof chunk);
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
