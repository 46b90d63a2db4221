#pragma once
// One interface that lr51-sim serves, opened through the virtual bus: a connection of
// its own, so it gets its own copy of every report, as hidraw gives each open file.
//
// The service streams the interface's reports as they are made. A read takes the oldest
// of the reports this side holds (no system call while it holds one); only when it holds
// none does it take in, with one read of the socket, everything that has arrived. It holds
// at most 63 and drops the newest beyond that, as hidraw does, and counts them. A read
// that does not wait and holds none asks the service first (one request and its answer),
// so that it also gets the reports the service still has for it: in hidraw a report is in
// every open file the moment it is made, and a program that drops what waits before its
// command must not find another program's answer arriving after it.
//
// Requests (writes, attribute and string queries) go out on the same connection, and
// their answers come back among the reports. Whichever thread is taking in at the time
// hands an answer to the thread that waits for it, so a write from the window thread
// never waits for a worker's pending read: only for its own answer.

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>

#include "devicelib/HidPlatform.h"
#include "devicelib/ReportQueue.h"
#include "devicelib/vbus/BusConnection.h"
#include "devicelib/vbus/ReaderCounts.h"

namespace lr51::vbus {

class BusDevice : public HidDevice {
 public:
  // `connection` has opened an interface (kOpen answered ok); `counts`, where the service
  // gave some, shares with the service what this reader takes and drops.
  BusDevice(std::unique_ptr<BusConnection> connection, std::unique_ptr<ReaderCounts> counts);

  bool GetAttributes(HidAttributes& out) override;
  bool GetProductString(std::u16string& out) override;
  bool GetSerialString(std::u16string& out) override;
  ReadResult Read(std::span<std::uint8_t> buffer, std::chrono::milliseconds wait) override;
  int Write(std::span<const std::uint8_t> report) override;
  bool Simulated() const override { return true; }  // lr51-sim serves it

  // Reports lost for this reader: those this side dropped because it held 63 already,
  // and those the service dropped before they reached its socket (it says so in the
  // memory the two share; without that memory nothing can be known).
  std::optional<std::uint64_t> DroppedReports() const override;

 private:
  bool GetString(MessageType type, std::u16string& out);
  std::optional<BusMessage> Exchange(const BusMessage& request, MessageType answerType);
  // Takes in what arrives within `wait`, without the lock for the system calls; only
  // while no other thread does (receiving_).
  void TakeIn(std::unique_lock<std::mutex>& lock, std::chrono::milliseconds wait);
  void Take(BusMessage& message);  // under mutex_

  const std::unique_ptr<BusConnection> connection_;
  const std::unique_ptr<ReaderCounts> counts_;
  std::mutex exchangeMutex_;  // one request at a time waits for its answer
  mutable std::mutex mutex_;  // guards what follows
  std::condition_variable changed_;
  bool receiving_ = false;  // a thread is taking in from the socket
  ReportQueue queue_;
  std::uint64_t dropped_ = 0;
  bool ended_ = false;  // the interface is gone (end of file pushed, or no connection)
  bool awaiting_ = false;
  std::optional<BusMessage> answer_;
};

}  // namespace lr51::vbus
