#include "shell/process/StopSignals.h"

#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

#include "shell/process/TemporaryFiles.h"

namespace lr51 {
namespace {

// Phases that answer a stop request themselves, on any thread.
std::atomic<int> gAnswering{0};

sigset_t StopSet() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGTERM);
  sigaddset(&set, SIGHUP);
  return set;
}

[[noreturn]] void EndNow(int signal) {
  RemoveTemporaryFilesForGood();
  _exit(128 + signal);
}

}  // namespace

StopSignals::StopSignals(std::function<void()> onStop) : onStop_(std::move(onStop)) {
  // A reader of standard output that went away is a failed write (EPIPE), and a write
  // beyond a file-size limit one refused with EFBIG, as on a full medium: either is told
  // and the file cut back to its last whole line, where the signal would end the program
  // half way through a line, without a word and with its temporary files left.
  ::signal(SIGPIPE, SIG_IGN);
  ::signal(SIGXFSZ, SIG_IGN);
  const sigset_t set = StopSet();
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
  signalFd_ = signalfd(-1, &set, SFD_CLOEXEC);
  closeFd_ = eventfd(0, EFD_CLOEXEC);
  if (signalFd_ >= 0 && closeFd_ >= 0) {
    try {
      thread_ = std::thread([this] { Run(); });
      return;
    } catch (const std::system_error&) {
    }
  }
  // Without a thread to take them the signals end the program by their default action,
  // which is still better than a program that cannot be stopped.
  pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
}

StopSignals::~StopSignals() {
  if (thread_.joinable()) {
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t n = ::write(closeFd_, &one, sizeof one);
    thread_.join();
  }
  if (signalFd_ >= 0) ::close(signalFd_);
  if (closeFd_ >= 0) ::close(closeFd_);
}

int StopSignals::Status() const {
  const int signal = Signal();
  return signal != 0 ? 128 + signal : kInterruptedStatus;
}

void StopSignals::Run() {
  for (;;) {
    int timeout = -1;
    if (deadlineSet_) {
      const auto left = std::chrono::ceil<std::chrono::milliseconds>(
          deadline_ - std::chrono::steady_clock::now());
      timeout = static_cast<int>(std::max<std::int64_t>(0, left.count()));
    }
    pollfd fds[2] = {{signalFd_, POLLIN, 0}, {closeFd_, POLLIN, 0}};
    const int ready = ::poll(fds, 2, timeout);
    if (ready < 0) {
      if (errno == EINTR) continue;
      return;
    }
    if (ready == 0) EndNow(Signal());  // the program did not end within its grace
    if (fds[1].revents != 0) return;
    signalfd_siginfo info{};
    if (::read(signalFd_, &info, sizeof info) == static_cast<ssize_t>(sizeof info)) {
      Take(static_cast<int>(info.ssi_signo));
    }
  }
}

void StopSignals::Take(int signal) {
  // A second request ends at once: whatever the program waits for may never come.
  if (Signal() != 0) EndNow(Signal());
  signal_.store(signal, std::memory_order_release);
  request_.store(true, std::memory_order_release);
  if (gAnswering.load(std::memory_order_acquire) == 0) EndNow(signal);
  if (onStop_) onStop_();
  deadline_ = std::chrono::steady_clock::now() + kGrace;
  deadlineSet_ = true;
}

StopSignals::Answering::Answering() { gAnswering.fetch_add(1, std::memory_order_acq_rel); }

StopSignals::Answering::~Answering() { gAnswering.fetch_sub(1, std::memory_order_acq_rel); }

}  // namespace lr51
