#pragma once
// The virtual instrument bus service: serves the instruments of one SimPlatform to every
// program of the suite over a Unix socket. Each connection is one client's open interface
// (or a listing, a watcher of arrivals, a control request).
//
// One thread serves every connection, and no client can make it wait: sockets are
// non-blocking, and what a socket does not take now waits in the service, bounded (see
// ServiceClient). An interface opened for work is sent each report as the instrument
// makes it. The service takes in every connection waiting at each pass; it serves at most
// MaxConnections() at once and tells those beyond that why it will not serve them. Out of
// descriptors, it stops taking connections until one is free instead of retrying at once.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "sim/SimPlatform.h"
#include "sim/service/ServiceClient.h"
#include "sim/service/ServiceListener.h"

namespace lr51::vbus {

// What one interface opened for work was sent, for the service's figures.
struct ConnectionStats {
  std::string path;
  std::uint64_t made = 0;                // reports the instrument made while it was open
  std::uint64_t delivered = 0;           // handed to its connection
  std::uint64_t dropped = 0;             // lost because its reader did not take them in time
  std::optional<std::uint64_t> read;     // taken by its reader so far (a streamed interface)
  std::uint64_t readWithoutWaiting = 0;  // of those, taken by reads that did not wait
};

class BusService {
 public:
  BusService(SimPlatform& platform, std::string socketPath);
  ~BusService();  // stops serving, closes every connection, removes the socket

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
  // Connections served at once; by default as many as the descriptor limit leaves room for.
  void SetMaxConnections(std::size_t n) { maxConnections_ = n; }
  std::size_t MaxConnections() const { return maxConnections_; }
  const std::string& SocketPath() const { return socketPath_; }

 private:
  void AcceptAll();
  void ResumeAccepting();
  void Refuse(int fd);
  void Watch(int fd, std::uint32_t events, bool add);
  void Close(ServiceClient* client);
  void ReadRequests(ServiceClient& client);
  bool Handle(ServiceClient& client, const BusMessage& in);
  void Open(ServiceClient& client, const BusMessage& in);
  void Control(ServiceClient& client, const BusMessage& in);
  // Hands every streamed client the reports queued for it.
  void StreamQueued();
  void Broadcast(const std::string& name);
  void FlushAll();
  ServiceClient* Find(int fd);

  SimPlatform& platform_;
  std::string socketPath_;
  ServiceListener listener_;
  int epollFd_ = -1;
  int wakeFd_ = -1;     // eventfd: Stop()
  int reportsFd_ = -1;  // eventfd: an instrument queued a report for a streamed interface
  std::atomic<bool> reportsSignalled_{false};
  std::atomic<bool> stopAsked_{false};  // Stop() was called
  std::atomic<bool> stopping_{false};   // the loop ends
  std::atomic<bool> stopDone_{false};   // Stop() has written its wake-up
  bool logWrites_ = false;
  std::size_t maxConnections_;
  std::unordered_map<int, std::unique_ptr<ServiceClient>> clients_;  // the loop's thread only
  std::unique_ptr<ArrivalSource> arrivals_;
  mutable std::mutex countsMutex_;
  std::deque<std::shared_ptr<InterfaceCounts>> counts_;  // also of connections gone
  std::size_t closedCounts_ = 0;
};

// Sends a control request to the service at `socketPath`: true when it was carried out.
bool SendControl(const std::string& socketPath, std::uint8_t op, std::uint8_t instrument,
                 std::int32_t value);

}  // namespace lr51::vbus
