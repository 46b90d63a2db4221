#pragma once
// One stream connection to the virtual instrument bus, with whole-message send and
// receive. Both ends trust the other only after checking that it runs under the same
// user (the socket's peer credentials).

#include <atomic>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "devicelib/vbus/BusProtocol.h"

namespace lr51::vbus {

// The bus's folder is the suite's runtime folder (RuntimeFolder); the service creates it
// with mode 0700.
std::string BusDirectory();
std::string BusSocketPath();

// True when the process at the other end of `fd` runs under this process's user.
bool PeerIsSameUser(int fd);

enum class ReceiveStatus { kOk, kTimeout, kClosed };

class BusConnection {
 public:
  // Connects to the service at `socketPath`; nullptr when no service listens there or it
  // runs under another user.
  static std::unique_ptr<BusConnection> Connect(const std::string& socketPath);

  explicit BusConnection(int fd);  // takes ownership of a connected stream socket
  ~BusConnection();
  BusConnection(const BusConnection&) = delete;
  BusConnection& operator=(const BusConnection&) = delete;

  bool Send(const BusMessage& message);

  // Waits at most `timeout` for one whole message. A malformed frame, an end of stream
  // or an error give kClosed, and the connection stays closed from then on.
  ReceiveStatus Receive(BusMessage& out, std::chrono::milliseconds timeout);

  // Send, then wait for the answer of the expected type.
  std::optional<BusMessage> Exchange(const BusMessage& request, MessageType answerType,
                                     std::chrono::milliseconds timeout);

  int Fd() const { return fd_; }
  bool Closed() const { return closed_; }

 private:
  int fd_;
  std::atomic<bool> closed_{false};  // also read by a thread that only sends
  std::vector<std::uint8_t> buffer_;
};

}  // namespace lr51::vbus
