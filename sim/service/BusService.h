#pragma once
// The virtual instrument bus service: serves the instruments of one SimPlatform to every
// program of the suite over a Unix socket. Each connection is one client's open interface
// (or a listing, a watcher of arrivals, a control request).
//
// One thread, the loop, serves every connection, and no client can make it wait: sockets
// are non-blocking, and what a socket does not take now waits in the service, bounded (see
// ServiceClient). An interface opened for work is sent each report at the moment the
// instrument makes it, by a thread of its own (ReportStreams), so no burst of connections
// or requests holds a report back. The loop takes connections in a slice at a time; it
// serves at most MaxConnections() at once and tells those beyond that why it will not
// serve them. Out of descriptors, it stops taking connections until one is free instead
// of retrying at once.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "sim/SimPlatform.h"
#include "sim/service/ReportStreams.h"
#include "sim/service/ServiceClient.h"
#include "sim/service/ServiceFigures.h"
#include "sim/service/ServiceListener.h"

namespace lr51::vbus {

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

 private:
  void Accept();
  void ResumeAccepting();
  void Refuse(int fd);
  void Watch(int fd, std::uint32_t events, bool add);
  void Close(ServiceClient* client);
  void ReadRequests(ServiceClient& client);
  bool Handle(ServiceClient& client, const BusMessage& in);
  void Open(ServiceClient& client, const BusMessage& in);
  void Control(ServiceClient& client, const BusMessage& in);
  // Queues an answer for the client's socket.
  void Answer(ServiceClient& client, const BusMessage& answer);
  void Broadcast(const std::string& name);
  void MarkPending(ServiceClient& client);
  // Hands the socket of every client on the pending list what waits for it, watches for
  // room where it does not take all, and closes those whose socket failed.
  void FlushPending();
  ServiceClient* Find(int fd);

  SimPlatform& platform_;
  std::string socketPath_;
  ServiceListener listener_;
  int epollFd_ = -1;
  int wakeFd_ = -1;                     // eventfd: Stop()
  std::atomic<bool> stopAsked_{false};  // Stop() was called
  std::atomic<bool> stopping_{false};   // the loop ends
  std::atomic<bool> stopDone_{false};   // Stop() has written its wake-up
  bool logWrites_ = false;
  std::size_t maxConnections_;
  std::unordered_map<int, std::unique_ptr<ServiceClient>> clients_;  // the loop's thread only
  std::vector<int> pending_;  // clients with something for their socket
  std::unique_ptr<ArrivalSource> arrivals_;
  ServiceFigures figures_;
  ReportStreams streams_;
};

// Sends a control request to the service at `socketPath`: true when it was carried out.
bool SendControl(const std::string& socketPath, std::uint8_t op, std::uint8_t instrument,
                 std::int32_t value);

}  // namespace lr51::vbus
