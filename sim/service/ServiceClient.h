#pragma once
// One connection to the bus service as the service sees it: the requests that came in, the
// frames that wait for the socket to take them, and the interface it opened. The loop's
// thread takes its requests and answers them; the delivery thread (ReportStreams) hands a
// streamed client its reports. What waits for the socket is the client's own lock's; the
// rest is the loop's, but for `queued` (set by whichever thread makes a report) and the
// counts (read by whoever asks for the service's figures).
//
// The socket never makes a thread wait: what it does not take now waits here. Reports
// wait at most 63 (as many as hidraw holds for a reader); a report made while 63 wait is
// dropped and counted. Answers and arrivals are never dropped; what bounds them is the
// loop, which stops reading requests from a client that does not take its answers and
// closes a watcher that falls too far behind.

#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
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
  // Moves what the instrument queued for the streamed interface into what waits for the
  // socket, counting what the instrument's queue lost meanwhile (the reader is told before
  // anything made after them goes out), and the end once the interface is gone.
  void TakeStream();
  struct Flushed {
    bool ok = true;           // false: the socket failed
    std::size_t waiting = 0;  // bytes it did not take
  };
  // The loop's: hands the socket what it takes now. While something still waits the
  // delivery thread leaves the socket alone, and the loop waits for room.
  Flushed Flush();
  // The delivery thread's: hands the socket what waits, unless the loop waits for room;
  // false when the loop must take over (the socket did not take all, or failed).
  bool Send();

  // The interface this connection opened (nothing for a listing, a watcher, a control),
  // set before it is streamed.
  DeviceHandle device;
  std::string openedPath;
  std::shared_ptr<SimHandle> stream;  // a working handle whose reports are pushed
  std::shared_ptr<InterfaceCounts> counts;
  std::atomic<bool> queued{false};        // reports wait in the handle's queue
  std::atomic<bool> handedToLoop{false};  // the delivery thread left the loop to flush it
  bool watcher = false;
  bool reading = true;    // its requests are read (not while its answers pile up)
  bool writable = false;  // the loop waits for the socket to take more
  bool pending = false;   // on the loop's list of clients to hand what waits

 private:
  void Append(const BusMessage& message);
  void AppendReport(const InputReport& report);
  std::size_t WaitingLocked() const { return out_.size() - outBegin_; }

  BusConnection input_;
  mutable std::mutex mutex_;         // guards what follows
  std::uint64_t streamDropped_ = 0;  // the handle's own drops counted so far
  bool ended_ = false;               // the end of the interface was queued
  bool roomAwaited_ = false;         // the loop flushes once the socket has room
  bool SendLocked();                 // false when the socket failed
  std::vector<std::uint8_t> out_;
  std::size_t outBegin_ = 0;
  std::uint64_t queuedBytes_ = 0;  // over the connection's life, to tell which reports went
  std::uint64_t sentBytes_ = 0;
  std::deque<std::uint64_t> reportEnds_;  // where each waiting report's frame ends
};

}  // namespace lr51::vbus
