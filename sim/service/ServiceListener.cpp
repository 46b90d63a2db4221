#include "sim/service/ServiceListener.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace lr51::vbus {
namespace {

using namespace std::chrono_literals;

// Connections that wait to be taken in: the loop takes a slice at each pass, passes come
// thousands of times a second, and this covers a burst of thousands between them. The
// system caps it at net.core.somaxconn.
constexpr int kBacklog = 4096;
constexpr std::chrono::milliseconds kFirstBackoff = 50ms;
constexpr std::chrono::milliseconds kLongestBackoff = 1000ms;

}  // namespace

ServiceListener::~ServiceListener() {
  if (fd_ < 0) return;
  close(fd_);
  unlink(path_.c_str());
}

bool ServiceListener::Listen(const std::string& path, std::string& error) {
  sockaddr_un address{};
  if (path.size() + 16 >= sizeof address.sun_path) {
    error = "socket path too long: " + path;
    return false;
  }
  // Bound under a temporary name and renamed into place once it listens, so a client
  // that sees the socket appear can connect at once.
  const std::string temporary = path + "." + std::to_string(getpid());
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path, temporary.c_str(), temporary.size() + 1);
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) {
    error = std::string("socket: ") + std::strerror(errno);
    return false;
  }
  unlink(temporary.c_str());
  if (bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
      chmod(temporary.c_str(), 0600) != 0 || listen(fd, kBacklog) != 0 ||
      rename(temporary.c_str(), path.c_str()) != 0) {
    error = "cannot listen on " + path + ": " + std::strerror(errno);
    unlink(temporary.c_str());
    close(fd);
    return false;
  }
  fd_ = fd;
  path_ = path;
  return true;
}

void ServiceListener::Accept(const std::function<void(int fd)>& take, int most) {
  for (int taken = 0; taken < most;) {
    const int fd = accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (fd >= 0) {
      take(fd);
      ++taken;
      continue;
    }
    if (errno == EINTR || errno == ECONNABORTED) continue;
    if (errno == EAGAIN || errno == EWOULDBLOCK) {
      backoff_ = 0ms;
      return;
    }
    // Out of descriptors (or memory): the connection stays in the backlog and the socket
    // stays readable, so trying again at once would spin.
    backoff_ = std::clamp(2 * backoff_, kFirstBackoff, kLongestBackoff);
    pausedUntil_ = Clock::now() + backoff_;
    paused_ = true;
    return;
  }
}

}  // namespace lr51::vbus
