#pragma once
// The start of a helper program (lr51-plot for lr51 plot) that behaves as a program
// started from a shell would, and never outlives the program that started it.

#include <string>
#include <vector>

#include <sys/types.h>

namespace lr51 {

// Starts `program` with `args` (args[0] is its name) and standard error onto `errorFd`;
// the other files of this program are closed for it (O_CLOEXEC) but standard input and
// output. The child gets the default signal mask and the default action of every signal
// (this program blocks some and ignores others: StopSignals), and is sent SIGTERM when
// the thread that started it ends (PR_SET_PDEATHSIG), also when it is killed: start it
// from a thread that lives as long as the program, main()'s. Its pid, or -1 with errno.
pid_t StartChild(const std::string& program, const std::vector<std::string>& args, int errorFd);

}  // namespace lr51
