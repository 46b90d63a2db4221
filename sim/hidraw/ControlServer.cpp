#include "sim/hidraw/ControlServer.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>

#include "devicelib/system/RuntimeFolder.h"
#include "devicelib/vbus/BusConnection.h"

namespace lr51::hidraw {

ControlServer::~ControlServer() {
  if (thread_.joinable()) {
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t n = write(stopFd_, &one, sizeof one);
    thread_.join();
  }
  if (stopFd_ >= 0) close(stopFd_);
}

bool ControlServer::Start(const std::string& path, Handler handler, std::string& error) {
  handler_ = std::move(handler);
  if (!MakePrivateFolder(path.substr(0, path.rfind('/')), error)) return false;
  if (!listener_.Listen(path, error)) return false;
  stopFd_ = eventfd(0, EFD_CLOEXEC);
  if (stopFd_ < 0) {
    error = "no eventfd for the control socket";
    return false;
  }
  thread_ = std::thread([this] { Run(); });
  return true;
}

void ControlServer::Run() {
  for (;;) {
    pollfd fds[2] = {{listener_.Fd(), POLLIN, 0}, {stopFd_, POLLIN, 0}};
    const int wait = listener_.Paused() ? 100 : -1;
    if (poll(fds, 2, wait) < 0 && errno != EINTR) return;
    if ((fds[1].revents & POLLIN) != 0) return;
    if (listener_.Paused() && std::chrono::steady_clock::now() >= listener_.PausedUntil())
      listener_.Resume();
    // A slice at a time; what waits beyond it is taken at the next look.
    if ((fds[0].revents & POLLIN) != 0) listener_.Accept([this](int fd) { Serve(fd); }, 32);
  }
}

void ControlServer::Serve(int fd) {
  if (!vbus::PeerIsSameUser(fd)) {
    close(fd);
    return;
  }
  vbus::BusConnection connection(fd);
  vbus::BusMessage request;
  if (connection.Receive(request, vbus::kServiceWait) != vbus::ReceiveStatus::kOk) return;
  vbus::BusMessage answer = vbus::Message(vbus::MessageType::kStatus);
  answer.ok = request.type == vbus::MessageType::kControl && handler_(request);
  connection.Send(answer);
}

}  // namespace lr51::hidraw
