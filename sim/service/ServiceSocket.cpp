#include "sim/service/ServiceSocket.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace lr51::vbus {
namespace {

// Connections that wait to be taken in: the loop takes them all at each pass, and this
// covers what arrives between two passes, a burst of hundreds included. The system caps
// it at net.core.somaxconn.
constexpr int kBacklog = 4096;

}  // namespace

int ListenOn(const std::string& path, std::string& error) {
  sockaddr_un address{};
  if (path.size() + 16 >= sizeof address.sun_path) {
    error = "socket path too long: " + path;
    return -1;
  }
  // Bound under a temporary name and renamed into place once it listens, so a client
  // that sees the socket appear can connect at once.
  const std::string temporary = path + "." + std::to_string(getpid());
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path, temporary.c_str(), temporary.size() + 1);
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) {
    error = std::string("socket: ") + std::strerror(errno);
    return -1;
  }
  unlink(temporary.c_str());
  if (bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
      chmod(temporary.c_str(), 0600) != 0 || listen(fd, kBacklog) != 0 ||
      rename(temporary.c_str(), path.c_str()) != 0) {
    error = "cannot listen on " + path + ": " + std::strerror(errno);
    unlink(temporary.c_str());
    close(fd);
    return -1;
  }
  return fd;
}

}  // namespace lr51::vbus
