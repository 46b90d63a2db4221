#pragma once
// The bus service's delivery: a thread that hands every streamed interface its reports at
// the moment the instrument makes them. It sleeps until the next report is due (with a
// timer slack of a microsecond, not the 50 a thread has) or until one is queued on another
// thread (an answer to a command, a test's report), makes what is due and sends each
// streamed client what was queued for it. It does nothing else: no burst of connections or requests
// that the service's loop serves, and no client that takes the processor from the loop, holds a
// report back. A client whose socket does not take all it is sent is handed to the loop,
// which waits for room and flushes it.

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "sim/SimPlatform.h"
#include "sim/service/ServiceClient.h"

namespace lr51::vbus {

class ReportStreams {
 public:
  explicit ReportStreams(SimPlatform& platform) : platform_(platform) {}
  ~ReportStreams();  // stops the thread
  ReportStreams(const ReportStreams&) = delete;
  ReportStreams& operator=(const ReportStreams&) = delete;

  // Sets up the signal to the loop; false with the reason when it cannot.
  bool SetUp(std::string& error);
  void Start();  // the thread runs from here on ...
  void Stop();   // ... until here

  // `client` (its stream and counts set) is streamed from now on.
  void Add(ServiceClient& client);
  // Once this returns the thread no longer touches `client`.
  void Remove(ServiceClient& client);

  // Readable when clients wait for the loop (TakeHandedOver).
  int HandedOverFd() const { return handedOverFd_; }
  std::vector<int> TakeHandedOver();  // their descriptors

 private:
  void Run();
  void Deliver();
  void HandOver(ServiceClient& client);

  SimPlatform& platform_;
  int handedOverFd_ = -1;                // eventfd: clients wait for the loop
  std::atomic<std::thread::id> self_{};  // the thread's, once it runs
  std::mutex wakeMutex_;                 // guards the two marks that follow
  std::condition_variable wake_;
  bool queued_ = false;  // some client's `queued` was set on another thread
  bool stop_ = false;
  std::atomic<bool> queuedHere_{false};  // ... or on the thread itself
  std::mutex mutex_;                     // guards what follows; held through a delivery
  std::vector<ServiceClient*> clients_;
  std::vector<int> handedOver_;
  std::thread thread_;
};

}  // namespace lr51::vbus
