#include "devicelib/vbus/BusConnection.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "devicelib/RuntimeFolder.h"

namespace lr51::vbus {

std::string BusDirectory() { return RuntimeFolder(); }

std::string BusSocketPath() { return BusDirectory() + "/bus.sock"; }

bool PeerIsSameUser(int fd) {
  ucred cred{};
  socklen_t len = sizeof cred;
  if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0 || len != sizeof cred) return false;
  return cred.uid == getuid();
}

std::unique_ptr<BusConnection> BusConnection::Connect(const std::string& socketPath) {
  sockaddr_un address{};
  if (socketPath.size() >= sizeof address.sun_path) return nullptr;
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path, socketPath.c_str(), socketPath.size() + 1);
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return nullptr;
  if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
      !PeerIsSameUser(fd)) {
    close(fd);
    return nullptr;
  }
  return std::make_unique<BusConnection>(fd);
}

BusConnection::BusConnection(int fd) : fd_(fd) {}

BusConnection::~BusConnection() {
  if (fd_ >= 0) close(fd_);
}

bool BusConnection::Send(const BusMessage& message) {
  if (closed_) return false;
  const std::vector<std::uint8_t> frame = EncodeFrame(message);
  std::size_t sent = 0;
  while (sent < frame.size()) {
    const ssize_t n = send(fd_, frame.data() + sent, frame.size() - sent, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      closed_ = true;
      return false;
    }
    sent += static_cast<std::size_t>(n);
  }
  return true;
}

ReceiveStatus BusConnection::Receive(BusMessage& out, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    if (closed_) return ReceiveStatus::kClosed;
    if (buffer_.size() >= 2) {
      const std::size_t length = buffer_[0] | (buffer_[1] << 8);
      if (length == 0 || length > kMaxBody) {
        closed_ = true;
        return ReceiveStatus::kClosed;
      }
      if (buffer_.size() >= 2 + length) {
        auto message = DecodeBody({buffer_.data() + 2, length});
        buffer_.erase(buffer_.begin(), buffer_.begin() + static_cast<std::ptrdiff_t>(2 + length));
        if (!message) {
          closed_ = true;
          return ReceiveStatus::kClosed;
        }
        out = std::move(*message);
        return ReceiveStatus::kOk;
      }
    }
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    pollfd p{fd_, POLLIN, 0};
    const int ready = poll(&p, 1, static_cast<int>(std::max<std::int64_t>(left.count(), 0)));
    if (ready < 0 && errno == EINTR) continue;
    if (ready < 0) {
      closed_ = true;
      return ReceiveStatus::kClosed;
    }
    if (ready == 0) return ReceiveStatus::kTimeout;
    std::uint8_t chunk[4096];
    const ssize_t n = recv(fd_, chunk, sizeof chunk, 0);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (n <= 0) {
      closed_ = true;
      return ReceiveStatus::kClosed;
    }
    buffer_.insert(buffer_.end(), chunk, chunk + n);
  }
}

std::optional<BusMessage> BusConnection::Exchange(const BusMessage& request, MessageType answerType,
                                                  std::chrono::milliseconds timeout) {
  if (!Send(request)) return std::nullopt;
  BusMessage answer;
  if (Receive(answer, timeout) != ReceiveStatus::kOk || answer.type != answerType) {
    // An answer that is missing or of the wrong kind leaves the stream out of step.
    closed_ = true;
    return std::nullopt;
  }
  return answer;
}

}  // namespace lr51::vbus
