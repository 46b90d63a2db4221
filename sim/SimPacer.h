#pragma once
// The producer thread of a paced instrument: sends reports at a steady rate, in small
// batches with a sleep between them, catching up by the clock so the rate holds even
// when a wake-up comes late. It never spins.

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
