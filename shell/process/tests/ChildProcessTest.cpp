// A helper program starts as from a shell: whatever this program blocks or ignores (the
// signals StopSignals takes, SIGPIPE, SIGXFSZ), the child has the default mask and the
// default actions.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "shell/process/ChildProcess.h"

namespace lr51 {
namespace {

TEST(ChildProcess, StartsWithTheDefaultMaskAndActions) {
  sigset_t blocked;
  sigemptyset(&blocked);
  sigaddset(&blocked, SIGINT);
  sigaddset(&blocked, SIGTERM);
  sigaddset(&blocked, SIGHUP);
  sigset_t before;
  pthread_sigmask(SIG_BLOCK, &blocked, &before);
  const auto pipeBefore = signal(SIGPIPE, SIG_IGN);
  const auto sizeBefore = signal(SIGXFSZ, SIG_IGN);

  int fds[2];
  ASSERT_EQ(pipe2(fds, O_CLOEXEC), 0);
  // Not a shell: it sets its own mask.
  const pid_t pid = StartChild(
      "/usr/bin/awk", {"awk", "/^Sig(Blk|Ign)/ { print > \"/dev/stderr\" }", "/proc/self/status"},
      fds[1]);
  close(fds[1]);
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
  signal(SIGPIPE, pipeBefore);
  signal(SIGXFSZ, sizeBefore);
  ASSERT_GT(pid, 0);
  std::string said;
  char chunk[256];
  for (ssize_t n; (n = read(fds[0], chunk, sizeof chunk)) > 0;) said.append(chunk, n);
  close(fds[0]);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_EQ(said, "SigBlk:\t0000000000000000\nSigIgn:\t0000000000000000\n");
}

}  // namespace
}  // namespace lr51
