#include "shell/process/ChildProcess.h"

#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <cerrno>

namespace lr51 {

pid_t StartChild(const std::string& program, const std::vector<std::string>& args, int errorFd) {
  // Everything the child needs is made before the fork: between fork and exec a child of a
  // program with threads may only make system calls.
  std::vector<char*> argv;
  argv.reserve(args.size() + 1);
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  sigset_t none;
  sigemptyset(&none);
  struct sigaction byDefault {};
  byDefault.sa_handler = SIG_DFL;
  sigemptyset(&byDefault.sa_mask);
  const pid_t parent = ::getpid();

  const pid_t pid = ::fork();
  if (pid != 0) return pid;  // the parent, or -1
  if (::prctl(PR_SET_PDEATHSIG, SIGTERM) != 0) _exit(127);
  // The parent may have ended before the line above: the signal would never come.
  if (::getppid() != parent) _exit(127);
  for (int signal = 1; signal < NSIG; ++signal) {
    if (signal != SIGKILL && signal != SIGSTOP) ::sigaction(signal, &byDefault, nullptr);
  }
  if (errorFd >= 0 && errorFd != STDERR_FILENO && ::dup2(errorFd, STDERR_FILENO) < 0) _exit(127);
  ::sigprocmask(SIG_SETMASK, &none, nullptr);
  ::execv(program.c_str(), argv.data());
  _exit(127);
}

}  // namespace lr51
