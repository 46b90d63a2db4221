#pragma once
// The producer thread of a paced instrument: sends reports as its SimSchedule says, with a
// sleep between the batches. It never spins.

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

#include "sim/SimCore.h"

namespace lr51 {

class SimPacer {
 public:
  SimPacer(std::shared_ptr<SimCore> core, double reportsPerSecond);
  ~SimPacer();  // stops and joins the thread
  SimPacer(const SimPacer&) = delete;
  SimPacer& operator=(const SimPacer&) = delete;

 private:
  void Run();

  std::shared_ptr<SimCore> core_;
  double rate_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool stop_ = false;
  std::thread thread_;
};

}  // namespace lr51
