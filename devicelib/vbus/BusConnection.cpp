#include "devicelib/vbus/BusConnection.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "devicelib/system/RuntimeFolder.h"

namespace lr51::vbus {
namespace {

using std::chrono::milliseconds;
using std::chrono::steady_clock;

std::string Millis(milliseconds d) { return std::to_string(d.count()) + " ms"; }

}  // namespace

std::string BusDirectory() { return RuntimeFolder(); }

std::string BusSocketPath() { return BusDirectory() + "/bus.sock"; }

bool PeerIsSameUser(int fd) {
  ucred cred{};
  socklen_t len = sizeof cred;
  if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0 || len != sizeof cred) return false;
  return cred.uid == getuid();
}

std::unique_ptr<BusConnection> BusConnection::Connect(const std::string& socketPath,
                                                      milliseconds within, std::string* why) {
  auto say = [why](std::string text) {
    if (why) *why = std::move(text);
  };
  sockaddr_un address{};
  if (socketPath.size() >= sizeof address.sun_path) {
    say("the socket path " + socketPath + " is too long");
    return nullptr;
  }
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path, socketPath.c_str(), socketPath.size() + 1);
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    say(std::string("no socket can be made: ") + std::strerror(errno));
    return nullptr;
  }
  // A local stream connect waits while the service's backlog is full, and sends wait while
  // it reads nothing; this bounds both.
  const auto us = std::chrono::duration_cast<std::chrono::microseconds>(within).count();
  const timeval bound{static_cast<time_t>(us / 1000000), static_cast<suseconds_t>(us % 1000000)};
  setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &bound, sizeof bound);
  int result = 0;
  do {
    result = connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
  } while (result != 0 && errno == EINTR);
  if (result != 0) {
    const int error = errno;
    if (error == EAGAIN || error == EINPROGRESS || error == ETIMEDOUT) {
      say("lr51-sim at " + socketPath + " took no connection within " + Millis(within));
    } else if (error != ENOENT && error != ECONNREFUSED) {
      say("cannot connect to " + socketPath + ": " + std::strerror(error));
    }
    close(fd);
    return nullptr;
  }
  if (!PeerIsSameUser(fd)) {
    say("the service at " + socketPath + " runs under another user");
    close(fd);
    return nullptr;
  }
  return std::make_unique<BusConnection>(fd);
}

BusConnection::BusConnection(int fd, std::size_t bufferSize)
    : fd_(fd),
      blocking_((fcntl(fd, F_GETFL) & O_NONBLOCK) == 0),
      bufferSize_(std::max(bufferSize, kLongestFrame)) {}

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

ReceiveStatus BusConnection::Fill(milliseconds wait) {
  if (closed_) return ReceiveStatus::kClosed;
  if (!buffer_) buffer_ = std::make_unique_for_overwrite<std::uint8_t[]>(bufferSize_);
  if (begin_ > 0) {
    std::memmove(buffer_.get(), buffer_.get() + begin_, end_ - begin_);
    end_ -= begin_;
    begin_ = 0;
  }
  if (end_ == bufferSize_) return ReceiveStatus::kOk;  // Next() has whole messages to give
  const auto deadline = steady_clock::now() + wait;
  for (;;) {
    if (wait > milliseconds{0} && blocking_) {
      // One system call a wait: the read itself waits, bounded by the socket's receive
      // bound (set again only when the wait differs, which it rarely does: a reader
      // waits the library's read bound each time).
      const auto left = std::chrono::ceil<milliseconds>(deadline - steady_clock::now());
      if (left <= milliseconds{0}) return ReceiveStatus::kTimeout;
      if (left != receiveBound_) {
        const auto us = std::chrono::duration_cast<std::chrono::microseconds>(left).count();
        const timeval bound{static_cast<time_t>(us / 1000000),
                            static_cast<suseconds_t>(us % 1000000)};
        setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &bound, sizeof bound);
        receiveBound_ = left;
      }
      const ssize_t n = recv(fd_, buffer_.get() + end_, bufferSize_ - end_, 0);
      if (n > 0) {
        end_ += static_cast<std::size_t>(n);
        return ReceiveStatus::kOk;
      }
      if (n < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) continue;
      closed_ = true;
      return ReceiveStatus::kClosed;
    }
    if (wait > milliseconds{0}) {
      const auto left = std::chrono::ceil<milliseconds>(deadline - steady_clock::now());
      pollfd p{fd_, POLLIN, 0};
      const int ready = poll(&p, 1, static_cast<int>(std::max<std::int64_t>(left.count(), 0)));
      if (ready < 0 && errno == EINTR) continue;
      if (ready == 0) return ReceiveStatus::kTimeout;
      if (ready < 0) {
        closed_ = true;
        return ReceiveStatus::kClosed;
      }
    }
    const ssize_t n = recv(fd_, buffer_.get() + end_, bufferSize_ - end_, MSG_DONTWAIT);
    if (n > 0) {
      end_ += static_cast<std::size_t>(n);
      return ReceiveStatus::kOk;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      if (wait > milliseconds{0} && steady_clock::now() < deadline) continue;
      return ReceiveStatus::kTimeout;
    }
    closed_ = true;
    return ReceiveStatus::kClosed;
  }
}

std::optional<BusMessage> BusConnection::Next() {
  if (closed_ || end_ - begin_ < 2) return std::nullopt;
  const std::uint8_t* frame = buffer_.get() + begin_;
  const std::size_t length = frame[0] | (frame[1] << 8);
  if (length == 0 || length > kMaxBody) {
    closed_ = true;
    return std::nullopt;
  }
  if (end_ - begin_ < 2 + length) return std::nullopt;
  auto message = DecodeBody({frame + 2, length});
  begin_ += 2 + length;
  if (!message) closed_ = true;
  return message;
}

ReceiveStatus BusConnection::Receive(BusMessage& out, milliseconds timeout) {
  const auto deadline = steady_clock::now() + timeout;
  for (;;) {
    if (auto message = Next()) {
      out = std::move(*message);
      return ReceiveStatus::kOk;
    }
    if (closed_) return ReceiveStatus::kClosed;
    const auto left = std::chrono::duration_cast<milliseconds>(deadline - steady_clock::now());
    const ReceiveStatus status = Fill(std::max(left, milliseconds{0}));
    if (status != ReceiveStatus::kOk) return status;
  }
}

std::optional<BusMessage> BusConnection::Exchange(const BusMessage& request, MessageType answerType,
                                                  milliseconds timeout) {
  if (!Send(request)) {
    // A service that refused the connection may have closed it before the request went
    // out; what it said before it closed is still here to be read.
    closed_ = false;
    BusMessage said;
    if (Receive(said, milliseconds{0}) == ReceiveStatus::kOk &&
        said.type == MessageType::kRefused) {
      refusal_ = said.text;
    }
    closed_ = true;
    return std::nullopt;
  }
  BusMessage answer;
  if (Receive(answer, timeout) != ReceiveStatus::kOk || answer.type != answerType) {
    if (answer.type == MessageType::kRefused) refusal_ = answer.text;
    // An answer that is missing or of the wrong kind leaves the stream out of step.
    closed_ = true;
    return std::nullopt;
  }
  return answer;
}

void BusConnection::Shut() {
  closed_ = true;
  shutdown(fd_, SHUT_RDWR);
}

}  // namespace lr51::vbus
