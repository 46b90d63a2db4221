#include "shell/StderrDebugSink.h"

#include <unistd.h>

#include <cerrno>

namespace lr51 {

void StderrDebugSink::Write(std::string_view line) {
  // One write for the whole line; only an interrupted or partial write is continued.
  const char* p = line.data();
  std::size_t left = line.size();
  while (left > 0) {
    const ssize_t n = ::write(STDERR_FILENO, p, left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;  // nowhere to write to: the debugger output is best effort
    p += n;
    left -= static_cast<std::size_t>(n);
  }
}

}  // namespace lr51
