#pragma once
// The instruments of lr51-sim's options on an emulated USB bus: a umockdev testbed that
// describes each instrument as the kernel does, hidraw nodes that answer as hidraw does
// (HidrawNode), and the one instrument model of sim/ behind them, made to send its
// reports at its rate by the bus's own loop (Run). Plugs, unplugs and a foreign device's
// arrival are announced with udev events, as the kernel's are.
//
// The loop. One thread makes the reports when they are due (a timer of the kernel's, to
// the nanosecond), takes the files programs open on the nodes and answers their calls
// (each file's connection of umockdev's preload), and serves the reads that wait. So a
// report made and the read that takes it need no other thread: a program's read wakes
// the loop once, and a report wakes its reader once, as on hidraw.
//
// Layout. Instrument k is USB device 1-(k+1) (bus 2 from the tenth on, so that listing
// by sysfs path keeps their order), its measurement interface 1.0 with /dev/hidraw(2k)
// and its parameter interface 1.1 with /dev/hidraw(2k+1) (the other way round with
// --parameter-first); each interface has its USB interface string. An interface of
// another product name (--unknown-product) and foreign devices follow on bus 3.
//
// The process must run under umockdev's preload (its udev events are made through
// libudev), and every program that uses the testbed must end before the bus does.

#include <umockdev.h>

#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "sim/SimPlatform.h"
#include "sim/hidraw/HidrawNode.h"
#include "sim/hidraw/UsbDeviceText.h"
#include "sim/service/SimOptions.h"
#include "sim/service/SimReportLines.h"

namespace lr51::hidraw {

// Who may open the nodes: as the udev rule has them (read and write for the owner and
// the group) unless told otherwise.
struct NodeAccess {
  std::optional<uid_t> owner;
  std::optional<gid_t> group;
  mode_t mode = 0660;
};

class HidrawBus {
 public:
  HidrawBus(const vbus::SimOptions& options, const NodeAccess& access);
  ~HidrawBus();  // stops the loop; the testbed's folder goes with it
  HidrawBus(const HidrawBus&) = delete;
  HidrawBus& operator=(const HidrawBus&) = delete;

  // The testbed with every plugged instrument; false with the reason when it cannot be
  // made. Sets UMOCKDEV_DIR for this process and its children.
  bool Start(std::string& error);
  std::string RootDir() const;
  std::string Serials() const { return serials_; }
  std::vector<std::string> Nodes() const;  // of the instruments, in listing order

  // Makes the reports due, takes the files opened and answers their calls until Stop().
  void Run();
  void Stop();

  // What lr51-sim's control requests do; false for an instrument that is not there.
  bool Unplug(std::size_t instrument);
  bool Plug(std::size_t instrument);
  bool SetLight(std::size_t instrument, double level);
  bool ForeignDeviceArrives(std::uint16_t vendorId, std::uint16_t productId);

  // Every file opened on a node so far, in the order of the nodes.
  std::vector<vbus::InterfaceFigures> Figures() const;

 private:
  struct Device {
    UsbDeviceFacts facts;
    std::vector<HidrawNode*> nodes;  // by interface
    SimInstrument* instrument = nullptr;
    bool present = false;
  };
  Device& AddDevice(UsbDeviceFacts facts, std::vector<NodeFunction> functions);
  bool Attach(HidrawNode& node, std::string& error);
  bool Show(Device& device, std::string& error);  // under busMutex_
  void Hide(Device& device);                      // under busMutex_
  void Wake();
  // Watches the listeners of nodes added since the last call (a foreign device's).
  void WatchNewNodes();
  void Watch(int fd, std::uint64_t tag);
  // Makes the reports due, serves every node and sets the timer to what is due next.
  void Pump();

  const vbus::SimOptions options_;
  const NodeAccess access_;
  SimPlatform platform_;
  std::string serials_;
  UMockdevTestbed* testbed_ = nullptr;
  std::vector<std::unique_ptr<HidrawNode>> nodes_;
  std::deque<Device> devices_;  // the instruments first, in order
  unsigned hidSequence_ = 1;
  int nextHidraw_ = 0;
  int nextForeignPort_ = 2;

  mutable std::mutex busMutex_;  // the testbed, the nodes, the devices, and making reports

  // The loop's, set up by Start.
  int epoll_ = -1;
  int timer_ = -1;
  int wakeFd_ = -1;  // an eventfd: Wake() and Stop() from other threads
  std::atomic<std::thread::id> loopThread_;
  std::optional<std::chrono::steady_clock::time_point> armed_;  // what the timer is set to
  std::size_t watchedNodes_ = 0;
  std::unordered_map<int, HidrawNode*> owners_;  // each watched connection's node
  std::atomic<bool> stop_{false};
};

}  // namespace lr51::hidraw
