#pragma once
// One connection to the bus service as the service's loop sees it: the requests that came
// in, the frames that wait for the socket to take them, and the interface it opened.
// Touched by the loop's thread only, but for `queued` (set by the instrument's thread)
// and the counts (read by whoever asks for the service's figures).
//
// The socket never makes the loop wait: what it does not take now waits here. Reports
// wait at most 63 (as many as hidraw holds for a reader); a report made while 63 wait is
// dropped and counted. Answers and arrivals are never dropped; what bounds them is the
// loop, which stops reading requests from a client that does not take its answers and
// closes a watcher that falls too far behind.

#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "devicelib/HidPlatform.h"
#include "devicelib/ReportQueue.h"
#include "devicelib/vbus/BusConnection.h"
#include "devicelib/vbus/ReaderCounts.h"
#include "sim/SimHandle.h"
#include "sim/service/ServiceFigures.h"

namespace lr51::vbus {

class ServiceClient {
 public:
  explicit ServiceClient(int fd);  // a connected, non-blocking socket; the client owns it
  ~ServiceClient();
  ServiceClient(const ServiceClient&) = delete;
  ServiceClient& operator=(const ServiceClient&) = delete;

  int Fd() const { return input_.Fd(); }
  BusConnection& Input() { return input_; }  // Fill(0) and Next() take the requests in

  void Queue(const BusMessage& message);  // an answer or an arrival
  void QueueReport(const InputReport& report);
  void QueueEnd();  // the interface is gone: the last report the client gets
  // Hands the socket what it takes now; false when the socket failed.
  bool Flush();
  std::size_t Waiting() const { return out_.size() - outBegin_; }

  // The interface this connection opened (nothing for a listing, a watcher, a control).
  DeviceHandle device;
  std::string openedPath;
  std::shared_ptr<SimHandle> stream;  // a working handle whose reports are pushed
  std::shared_ptr<InterfaceCounts> counts;
  std::uint64_t streamDropped = 0;  // the handle's own drops counted so far
  std::atomic<bool> queued{false};  // reports wait in the handle's queue
  bool ended = false;               // the end of the interface was queued
  bool watcher = false;
  bool reading = true;    // its requests are read (not while its answers pile up)
  bool writable = false;  // the loop waits for the socket to take more
  bool pending = false;   // on the loop's list of clients to hand what waits

 private:
  BusConnection input_;
  std::vector<std::uint8_t> out_;
  std::size_t outBegin_ = 0;
  std::uint64_t queuedBytes_ = 0;  // over the connection's life, to tell which reports went
  std::uint64_t sentBytes_ = 0;
  std::deque<std::uint64_t> reportEnds_;  // where each waiting report's frame ends
};

}  // namespace lr51::vbus
