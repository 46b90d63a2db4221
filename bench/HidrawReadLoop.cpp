// hidraw_read_loop NODE COUNT: the least a reader of a hidraw node can do for each report,
// as hidapi does it (poll() for the node, then read() one report into a cleared buffer),
// COUNT times. Run under lr51-hidraw-emu beside lr51 log, it tells what the emulated path
// itself costs a report: one line with the reads, the empty ones (woken for nothing), the
// wall time and the CPU time a read.

#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

double CpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  const auto seconds = [](const timeval& t) { return t.tv_sec + t.tv_usec / 1e6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 || std::atol(argv[2]) <= 0) {
    std::fprintf(stderr, "usage: hidraw_read_loop NODE COUNT\n");
    return 2;
  }
  const long count = std::atol(argv[2]);
  const int fd = open(argv[1], O_RDWR | O_CLOEXEC);
  if (fd < 0) {
    std::fprintf(stderr, "hidraw_read_loop: cannot open %s: %s\n", argv[1], std::strerror(errno));
    return 1;
  }
  long reads = 0;
  long empty = 0;
  const auto began = std::chrono::steady_clock::now();
  while (reads < count) {
    pollfd node{fd, POLLIN, 0};
    if (poll(&node, 1, 1000) <= 0) continue;
    // The 7-byte measurement report without its id, into a cleared buffer as lr51's.
    std::array<unsigned char, 6> report{};
    const ssize_t n = read(fd, report.data(), report.size());
    if (n > 0) {
      ++reads;
    } else if (n < 0 && errno == EAGAIN) {
      ++empty;
    } else {
      std::fprintf(stderr, "hidraw_read_loop: read: %s\n",
                   n == 0 ? "end of file" : std::strerror(errno));
      return 1;
    }
  }
  const double wall =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
  std::printf("hidraw_read_loop: %ld reads, %ld empty, in %.3f s, %.1f us of CPU a read\n", reads,
              empty, wall, 1e6 * CpuSeconds() / static_cast<double>(reads));
  return 0;
}
