#pragma once
// Where lr51-hidraw-emu takes lr51-sim's control requests (--unplug, --plug, --set-light,
// --arrive-foreign from a second invocation): a Unix socket of this user only, one
// request per connection, answered with whether it was carried out. Its own thread.

#include <functional>
#include <string>
#include <thread>

#include "devicelib/vbus/BusProtocol.h"
#include "sim/service/ServiceListener.h"

namespace lr51::hidraw {

class ControlServer {
 public:
  using Handler = std::function<bool(const vbus::BusMessage& request)>;

  ControlServer() = default;
  ~ControlServer();  // stops the thread, removes the socket
  ControlServer(const ControlServer&) = delete;
  ControlServer& operator=(const ControlServer&) = delete;

  // Listens on `path` (its folder made private first); false with the reason.
  bool Start(const std::string& path, Handler handler, std::string& error);

 private:
  void Run();
  void Serve(int fd);

  Handler handler_;
  vbus::ServiceListener listener_;
  int stopFd_ = -1;
  std::thread thread_;
};

}  // namespace lr51::hidraw
