#pragma once
// One stream connection to the virtual instrument bus, with whole-message send and
// receive. Both ends trust the other only after checking that it runs under the same
// user (the socket's peer credentials). Everything a client does on it is bounded in
// time: a service that is hung, overloaded or out of descriptors costs a client at most
// kServiceWait per step, never a hang.

#include <atomic>
#include <chrono>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>

#include "devicelib/vbus/BusProtocol.h"

namespace lr51::vbus {

// The bus's folder is the suite's runtime folder (RuntimeFolder); the service creates it
// with mode 0700.
std::string BusDirectory();
std::string BusSocketPath();

// True when the process at the other end of `fd` runs under this process's user.
bool PeerIsSameUser(int fd);

// Longest a client waits to be taken in by the service, and for each answer: the service
// answers at once, so a healthy one never comes near it.
inline constexpr std::chrono::milliseconds kServiceWait{1000};

enum class ReceiveStatus { kOk, kTimeout, kClosed };

// A whole frame at its longest, length header included.
inline constexpr std::size_t kLongestFrame = 2 + kMaxBody;
// Room for several thousand reports: a reader that fell behind takes all that waits for
// it with one read.
inline constexpr std::size_t kReceiveBuffer = 64 * 1024;

class BusConnection {
 public:
  // Connects to the service at `socketPath` within `within`; nullptr when no service
  // listens there, it runs under another user or it does not take the connection in time.
  // `why`, when given, is set to the reason where it is more than "no service runs".
  static std::unique_ptr<BusConnection> Connect(const std::string& socketPath,
                                                std::chrono::milliseconds within = kServiceWait,
                                                std::string* why = nullptr);

  // Takes ownership of a connected stream socket. What arrives is taken in up to
  // `bufferSize` bytes at a time, at least one whole frame (kLongestFrame).
  explicit BusConnection(int fd, std::size_t bufferSize = kReceiveBuffer);
  ~BusConnection();
  BusConnection(const BusConnection&) = delete;
  BusConnection& operator=(const BusConnection&) = delete;

  // One thread may send while another receives; sends of two threads must not overlap.
  bool Send(const BusMessage& message);

  // Takes in, with one read, everything that has arrived (up to the buffer's room), after
  // waiting at most `wait` for the first byte. kTimeout when nothing came.
  ReceiveStatus Fill(std::chrono::milliseconds wait);
  // The next whole message that Fill has taken in, if there is one.
  std::optional<BusMessage> Next();

  // Waits at most `timeout` for one whole message. A malformed frame, an end of stream
  // or an error give kClosed, and the connection stays closed from then on.
  ReceiveStatus Receive(BusMessage& out, std::chrono::milliseconds timeout);

  // Send, then wait for the answer of the expected type. Anything else leaves the stream
  // out of step and closes it; a refusal's reason is kept (Refusal()).
  std::optional<BusMessage> Exchange(const BusMessage& request, MessageType answerType,
                                     std::chrono::milliseconds timeout = kServiceWait);

  // Closed from now on; a thread waiting in Fill wakes at once.
  void Shut();

  int Fd() const { return fd_; }
  bool Closed() const { return closed_; }
  const std::string& Refusal() const { return refusal_; }

 private:
  int fd_;
  const bool blocking_;                        // a read may wait in the kernel (a client's socket)
  std::chrono::milliseconds receiveBound_{0};  // SO_RCVTIMEO as last set; 0: none
  std::atomic<bool> closed_{false};            // also read by a thread that only sends
  std::string refusal_;
  const std::size_t bufferSize_;
  std::unique_ptr<std::uint8_t[]> buffer_;  // made at the first Fill
  std::size_t begin_ = 0;  // what Next has not taken yet lies between begin_ and end_
  std::size_t end_ = 0;
};

}  // namespace lr51::vbus
