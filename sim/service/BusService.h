#pragma once
// The virtual instrument bus service: serves the instruments of one SimPlatform to every
// program of the suite over a Unix socket. Each connection is one client's open interface
// (or a listing, a watcher of arrivals, a control request) and has a thread of its own.

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "sim/SimPlatform.h"

namespace lr51::vbus {

class BusConnection;

// What one connection was sent: the interface it opened and the reports it read.
struct ConnectionStats {
  std::string path;
  std::uint64_t reports = 0;
};

class BusService {
 public:
  BusService(SimPlatform& platform, std::string socketPath);
  ~BusService();  // stops serving, joins every thread, removes the socket

  // Makes the folder (mode 0700, refused when another user owns it or others may enter
  // it), binds and listens. False with a message in `error` when it cannot.
  bool Start(std::string& error);

  // Serves until Stop() is called (from a signal handler's pipe or another thread).
  void Run();
  void Stop();

  std::vector<ConnectionStats> Stats() const;

  // Prints every report a client writes, with the interface it went to, on standard
  // output: "lr51-sim: write <path>: 00 03".
  void SetLogWrites(bool on) { logWrites_ = on; }
  const std::string& SocketPath() const { return socketPath_; }

 private:
  struct Client;
  void Serve(std::shared_ptr<Client> client);
  void ForwardArrivals();
  void ReapThreads();
  void Broadcast(const std::string& name);

  SimPlatform& platform_;
  std::string socketPath_;
  int listenFd_ = -1;
  int wakeFds_[2] = {-1, -1};
  std::atomic<bool> stopping_{false};
  bool logWrites_ = false;
  mutable std::mutex mutex_;
  std::vector<std::shared_ptr<Client>> clients_;
  std::vector<std::pair<std::shared_ptr<Client>, std::thread>>
      threads_;  // null client: the arrival forwarder
  std::vector<ConnectionStats> finished_;
  std::unique_ptr<ArrivalSource> arrivals_;
};

// Sends a control request to the service at `socketPath`: true when it was carried out.
bool SendControl(const std::string& socketPath, std::uint8_t op, std::uint8_t instrument,
                 std::int32_t value);

}  // namespace lr51::vbus
