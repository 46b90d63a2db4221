#pragma once
// How a command-line program of the suite ends on SIGINT, SIGTERM and SIGHUP (Ctrl-C,
// kill, timeout, a terminal that closed): within about one read bound in every phase, with
// whole lines and no temporary file left, and with the status 128 + the signal's number
// (130 for SIGINT, 143 for SIGTERM, 129 for SIGHUP).
//
// The three signals are blocked in every thread and taken by a thread of this object's
// own, so that no read or write of the others is ever interrupted half way. What it does
// with a signal depends on the phase the program is in:
//  - In a phase that answers a stop request itself (while a StopSignals::Answering lives:
//    a run that looks at the request before each read, a wait for Enter, the wait for a
//    helper program), the signal sets the request and calls the stop action; the program
//    then ends as it likes, its last line whole and its messages told. One that has not
//    ended kGrace later is ended as below.
//  - In any other phase (a file being read, a lock being waited for, an exchange, a
//    picture being drawn), and at a second signal, the program ends at once: the files
//    of TemporaryFiles are removed and it exits with the signal's status. Every write
//    of these phases is of a temporary file, or a message of one system write.
// A child started with StartChild gets the default signal mask and actions, and ends
// with the program.
//
// One object in a program, made first thing in main() before any thread is started (every
// thread inherits the blocked mask of the thread that starts it), and kept until main()
// returns.

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

namespace lr51 {

class StopSignals {
 public:
  // A run's read waits at most one read bound (1000 ms); the program has that and a
  // quarter of a second more to end once it has seen the request.
  static constexpr std::chrono::milliseconds kGrace{1250};

  // `onStop` runs on the signal thread when a signal sets the request in a phase that
  // answers it (lr51-sim stops its service).
  explicit StopSignals(std::function<void()> onStop = {});
  ~StopSignals();  // ends the signal thread; the signals stay blocked
  StopSignals(const StopSignals&) = delete;
  StopSignals& operator=(const StopSignals&) = delete;

  // Set by the first signal; what a phase that answers it looks at before each wait.
  const std::atomic<bool>& Request() const { return request_; }
  // The first signal that came, 0 while none did.
  int Signal() const { return signal_.load(std::memory_order_acquire); }
  // The exit status for the first signal (kInterruptedStatus while none came).
  int Status() const;

  static constexpr int kInterruptedStatus = 128 + 2;  // SIGINT's

  // While one lives on any thread, a signal is answered by the program (see above).
  class Answering {
   public:
    Answering();
    ~Answering();
    Answering(const Answering&) = delete;
    Answering& operator=(const Answering&) = delete;
  };

 private:
  void Run();
  void Take(int signal);

  std::function<void()> onStop_;
  std::atomic<bool> request_{false};
  std::atomic<int> signal_{0};
  std::chrono::steady_clock::time_point deadline_{};
  bool deadlineSet_ = false;
  int signalFd_ = -1;
  int closeFd_ = -1;  // an eventfd that ends the thread
  std::thread thread_;
};

}  // namespace lr51
