#include "sim/hidraw/PreloadWire.h"

#include <sys/socket.h>
#include <sys/time.h>
#include <sys/uio.h>

#include <array>
#include <cerrno>

namespace lr51::hidraw {
namespace {

// The codes of the preload's messages.
constexpr unsigned long kRequestIoctl = 1;
constexpr unsigned long kRequestRead = 7;
constexpr unsigned long kRequestWrite = 8;
constexpr unsigned long kAnswerDone = 3;
constexpr unsigned long kAnswerReadMemory = 5;
constexpr unsigned long kAnswerWriteMemory = 6;

using Message = std::array<unsigned long, 3>;

constexpr timeval kConnectionWait{1, 0};

bool SendAll(int fd, iovec* parts, int count) {
  while (count > 0) {
    msghdr message{};
    message.msg_iov = parts;
    message.msg_iovlen = static_cast<std::size_t>(count);
    const ssize_t sent = sendmsg(fd, &message, MSG_NOSIGNAL);
    if (sent < 0 && errno == EINTR) continue;
    if (sent <= 0) return false;
    auto left = static_cast<std::size_t>(sent);
    while (count > 0 && left >= parts->iov_len) {
      left -= parts->iov_len;
      ++parts;
      --count;
    }
    if (count > 0) {
      parts->iov_base = static_cast<char*>(parts->iov_base) + left;
      parts->iov_len -= left;
    }
  }
  return true;
}

bool ReceiveAll(int fd, void* into, std::size_t length) {
  auto* at = static_cast<char*>(into);
  while (length > 0) {
    const ssize_t got = recv(fd, at, length, MSG_WAITALL);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    at += got;
    length -= static_cast<std::size_t>(got);
  }
  return true;
}

}  // namespace

void BoundPreloadConnection(int fd) {
  setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &kConnectionWait, sizeof kConnectionWait);
  setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &kConnectionWait, sizeof kConnectionWait);
}

std::optional<PreloadRequest> ReceivePreloadRequest(int fd) {
  Message m{};
  if (!ReceiveAll(fd, m.data(), sizeof m)) return std::nullopt;
  PreloadRequest request;
  request.arg1 = m[1];
  request.arg2 = m[2];
  switch (m[0]) {
    case kRequestIoctl:
      request.call = PreloadCall::kIoctl;
      return request;
    case kRequestRead:
      request.call = PreloadCall::kRead;
      return request;
    case kRequestWrite:
      request.call = PreloadCall::kWrite;
      return request;
    default:
      return std::nullopt;
  }
}

bool CompletePreloadCall(int fd, long result, int error, std::uintptr_t address,
                         std::span<const std::uint8_t> data) {
  Message write{kAnswerWriteMemory, address, data.size()};
  Message done{kAnswerDone, static_cast<unsigned long>(result), static_cast<unsigned long>(error)};
  std::array<iovec, 3> parts{};
  int count = 0;
  if (!data.empty()) {
    parts[count++] = {write.data(), sizeof write};
    parts[count++] = {const_cast<std::uint8_t*>(data.data()), data.size()};
  }
  parts[count++] = {done.data(), sizeof done};
  return SendAll(fd, parts.data(), count);
}

bool FetchPreloadMemory(int fd, std::uintptr_t address, std::span<std::uint8_t> out) {
  if (out.empty()) return true;
  Message ask{kAnswerReadMemory, address, out.size()};
  iovec part{ask.data(), sizeof ask};
  return SendAll(fd, &part, 1) && ReceiveAll(fd, out.data(), out.size());
}

}  // namespace lr51::hidraw
