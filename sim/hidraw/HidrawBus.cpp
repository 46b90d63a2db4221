#include "sim/hidraw/HidrawBus.h"

#include <pthread.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/stat.h>
#include <sys/timerfd.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "devicelib/DeviceTable.h"
#include "sim/service/SimSetup.h"

namespace lr51::hidraw {
namespace {

using Clock = std::chrono::steady_clock;

constexpr char kManufacturer[] = "Lumenrider";
constexpr char kProduct[] = "Lumenrider51-K7";
constexpr std::uint8_t kMeasurementIn = 6;  // the 7 bytes of a report less its id
constexpr std::uint8_t kMeasurementOut = 1;
constexpr std::uint8_t kParameterBytes = 64;
constexpr int kInstrumentsOnABus = 9;  // ports 1-1 to 1-9: listed in their order
constexpr int kExtrasBus = 3;

// The instrument's strings are ASCII.
std::string Ascii(const std::u16string& text) {
  std::string out;
  for (char16_t c : text) out += c < 0x80 ? static_cast<char>(c) : '?';
  return out;
}

// What an event of the loop is about: the tag in its upper half, a descriptor below.
constexpr std::uint64_t kWakeTag = 1ULL << 32;
constexpr std::uint64_t kTimerTag = 2ULL << 32;
constexpr std::uint64_t kListenerTag = 3ULL << 32;
constexpr std::uint64_t kConnectionTag = 4ULL << 32;
constexpr std::uint64_t kTagMask = ~0ULL << 32;

timespec TimespecOf(Clock::time_point t) {
  const auto since = t.time_since_epoch();
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(since);
  return {static_cast<time_t>(seconds.count()),
          static_cast<long>(std::chrono::nanoseconds(since - seconds).count())};
}

}  // namespace

HidrawBus::HidrawBus(const vbus::SimOptions& options, const NodeAccess& access)
    : options_(options), access_(access) {}

HidrawBus::~HidrawBus() {
  Stop();
  // The nodes' connections go before the testbed's folder that holds their sockets.
  nodes_.clear();
  for (const int fd : {epoll_, timer_, wakeFd_}) {
    if (fd >= 0) close(fd);
  }
  if (testbed_) g_object_unref(testbed_);
}

void HidrawBus::Wake() {
  // The loop serves every node after whatever it does; only another thread has to wake it.
  if (std::this_thread::get_id() == loopThread_ || wakeFd_ < 0) return;
  const std::uint64_t one = 1;
  [[maybe_unused]] const ssize_t n = write(wakeFd_, &one, sizeof one);
}

HidrawBus::Device& HidrawBus::AddDevice(UsbDeviceFacts facts, std::vector<NodeFunction> functions) {
  Device& device = devices_.emplace_back();
  for (std::size_t k = 0; k < functions.size(); ++k) {
    const std::string devnode = "/dev/hidraw" + std::to_string(facts.interfaces[k].hidraw);
    nodes_.push_back(std::make_unique<HidrawNode>(
        devnode, std::move(functions[k]), [this] { Wake(); }, options_.logWrites));
    device.nodes.push_back(nodes_.back().get());
  }
  device.facts = std::move(facts);
  return device;
}

bool HidrawBus::Start(std::string& error) {
  epoll_ = epoll_create1(EPOLL_CLOEXEC);
  timer_ = timerfd_create(CLOCK_MONOTONIC, TFD_CLOEXEC | TFD_NONBLOCK);
  wakeFd_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (epoll_ < 0 || timer_ < 0 || wakeFd_ < 0) {
    error = std::string("cannot set up the bus's loop: ") + std::strerror(errno);
    return false;
  }
  Watch(wakeFd_, kWakeTag);
  Watch(timer_, kTimerTag);
  serials_ = vbus::SetUpInstruments(options_, platform_);
  testbed_ = umockdev_testbed_new();
  // Sysfs is there for every user to read, as on a real system.
  chmod(RootDir().c_str(), 0755);

  const bool parameterFirst = options_.parameterFirst;
  for (std::size_t k = 0; k < platform_.InstrumentCount(); ++k) {
    SimInstrument& instrument = platform_.Instrument(k);
    UsbDeviceFacts facts;
    facts.bus = 1 + static_cast<int>(k) / kInstrumentsOnABus;
    facts.port = 1 + static_cast<int>(k) % kInstrumentsOnABus;
    facts.vendorId = kVendorId;
    facts.productId = kProductId;
    facts.bcdDevice = instrument.VersionNumber();
    facts.manufacturer = kManufacturer;
    facts.product = kProduct;
    facts.serial = Ascii(instrument.Serial());
    std::vector<NodeFunction> functions;
    for (int number = 0; number < 2; ++number) {
      const bool measurement = (number == 0) != parameterFirst;
      const SimInterface interface =
          measurement ? SimInterface::kMeasurement : SimInterface::kParameter;
      UsbInterfaceFacts i;
      i.number = number;
      i.interfaceString = Ascii(SimInstrument::ProductString(interface));
      i.descriptor = measurement ? VendorReportDescriptor(0x01, kMeasurementIn, kMeasurementOut)
                                 : VendorReportDescriptor(0x02, kParameterBytes, kParameterBytes);
      i.hidraw = nextHidraw_++;
      facts.interfaces.push_back(i);
      functions.push_back({&instrument, interface, i.descriptor, kVendorId, kProductId});
    }
    AddDevice(std::move(facts), std::move(functions)).instrument = &instrument;
  }
  if (options_.unknownProduct) {
    UsbDeviceFacts facts;
    facts.bus = kExtrasBus;
    facts.port = 1;
    facts.vendorId = kVendorId;
    facts.productId = kProductId;
    facts.bcdDevice = 0x0102;
    facts.manufacturer = kManufacturer;
    facts.product = "LR51 Service";
    facts.serial = "0001A2B3";
    UsbInterfaceFacts i;
    i.descriptor = VendorReportDescriptor(0x03, kParameterBytes, kParameterBytes);
    i.hidraw = nextHidraw_++;
    facts.interfaces.push_back(i);
    AddDevice(std::move(facts),
              {{nullptr, SimInterface::kParameter, i.descriptor, kVendorId, kProductId}});
  }
  std::lock_guard lock(busMutex_);
  for (auto& node : nodes_) {
    if (!Attach(*node, error)) return false;
  }
  for (Device& device : devices_) {
    if (device.instrument && !device.instrument->Plugged()) continue;
    if (!Show(device, error)) return false;
  }
  return true;
}

std::string HidrawBus::RootDir() const {
  gchar* root = umockdev_testbed_get_root_dir(testbed_);
  std::string text = root ? root : "";
  g_free(root);
  return text;
}

std::vector<std::string> HidrawBus::Nodes() const {
  std::vector<std::string> all;
  for (const Device& device : devices_) {
    if (!device.instrument) continue;
    for (const HidrawNode* node : device.nodes) all.push_back(node->Devnode());
  }
  return all;
}

bool HidrawBus::Attach(HidrawNode& node, std::string& error) {
  // umockdev's preload connects every program that opens a node, or any other file in
  // /dev, to the emulation's socket for it, also when the open itself was refused, and
  // ends a program that may not connect: every user may, and the node's own mode says
  // who may open it.
  const std::string sockets = RootDir() + "/ioctl";
  std::error_code ignored;
  std::filesystem::create_directories(sockets + "/dev", ignored);
  chmod((sockets + "/_default").c_str(), 0666);
  return node.Listen(sockets + node.Devnode(), error);
}

bool HidrawBus::Show(Device& device, std::string& error) {
  for (std::size_t k = 0; k < device.nodes.size(); ++k) {
    if (!device.nodes[k]->Plug(access_.owner, access_.group, access_.mode, error)) return false;
    device.facts.interfaces[k].node = device.nodes[k]->PtyDevice();
  }
  // A new connection gets new HID device names, as the kernel counts them.
  device.facts.hidSequence = hidSequence_;
  hidSequence_ += static_cast<unsigned>(device.nodes.size());
  GError* failure = nullptr;
  if (!umockdev_testbed_add_from_string(testbed_, UsbDeviceText(device.facts).c_str(), &failure)) {
    error = std::string("cannot describe the device: ") + (failure ? failure->message : "");
    if (failure) g_error_free(failure);
    return false;
  }
  // The node is the pty of the emulation, so that stat() and fstat() of it agree with
  // the hidraw device's number (the preload does not see fstat()).
  const std::string dev = RootDir() + "/dev/";
  for (const HidrawNode* node : device.nodes) {
    const std::string path = dev + node->Devnode().substr(5);
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
    std::filesystem::create_symlink(node->PtyPath(), path, ignored);
    if (ignored) {
      error = "cannot make " + path + ": " + ignored.message();
      return false;
    }
  }
  const UsbDevicePaths paths = PathsOf(device.facts);
  umockdev_testbed_uevent(testbed_, paths.device.c_str(), "add");
  for (std::size_t k = 0; k < paths.hidraw.size(); ++k) {
    umockdev_testbed_uevent(testbed_, paths.interfaces[k].c_str(), "add");
    umockdev_testbed_uevent(testbed_, paths.hid[k].c_str(), "add");
    umockdev_testbed_uevent(testbed_, paths.hidraw[k].c_str(), "add");
  }
  device.present = true;
  return true;
}

void HidrawBus::Hide(Device& device) {
  const UsbDevicePaths paths = PathsOf(device.facts);
  for (std::size_t k = paths.hidraw.size(); k-- > 0;) {
    umockdev_testbed_uevent(testbed_, paths.hidraw[k].c_str(), "remove");
    umockdev_testbed_uevent(testbed_, paths.hid[k].c_str(), "remove");
    umockdev_testbed_uevent(testbed_, paths.interfaces[k].c_str(), "remove");
  }
  umockdev_testbed_uevent(testbed_, paths.device.c_str(), "remove");
  for (HidrawNode* node : device.nodes) node->Unplug();
  // One by one, children first: each takes its own /sys/class and /sys/bus links along,
  // which a plug-in makes again.
  for (std::size_t k = paths.hidraw.size(); k-- > 0;) {
    umockdev_testbed_remove_device(testbed_, paths.hidraw[k].c_str());
    umockdev_testbed_remove_device(testbed_, paths.hid[k].c_str());
    umockdev_testbed_remove_device(testbed_, paths.interfaces[k].c_str());
  }
  umockdev_testbed_remove_device(testbed_, paths.device.c_str());
  device.present = false;
}

bool HidrawBus::Unplug(std::size_t instrument) {
  std::lock_guard lock(busMutex_);
  if (instrument >= platform_.InstrumentCount()) return false;
  Device& device = devices_[instrument];
  if (device.present) Hide(device);
  platform_.Unplug(*device.instrument);
  return true;
}

bool HidrawBus::Plug(std::size_t instrument) {
  std::lock_guard lock(busMutex_);
  if (instrument >= platform_.InstrumentCount()) return false;
  Device& device = devices_[instrument];
  platform_.Plug(*device.instrument);
  std::string error;
  if (!device.present && !Show(device, error)) {
    std::fprintf(stderr, "lr51-hidraw-emu: %s\n", error.c_str());
    return false;
  }
  return true;
}

bool HidrawBus::SetLight(std::size_t instrument, double level) {
  std::lock_guard lock(busMutex_);
  if (instrument >= platform_.InstrumentCount()) return false;
  platform_.Instrument(instrument).SetLightLevel(level);
  return true;
}

bool HidrawBus::ForeignDeviceArrives(std::uint16_t vendorId, std::uint16_t productId) {
  std::lock_guard lock(busMutex_);
  UsbDeviceFacts facts;
  facts.bus = kExtrasBus;
  facts.port = nextForeignPort_++;
  facts.vendorId = vendorId;
  facts.productId = productId;
  facts.bcdDevice = 0x0100;
  facts.manufacturer = "Other Maker";
  facts.product = "USB Optical Mouse";
  UsbInterfaceFacts i;
  i.descriptor = VendorReportDescriptor(0x01, 8, 1);
  i.hidraw = nextHidraw_++;
  facts.interfaces.push_back(i);
  Device& device = AddDevice(
      std::move(facts), {{nullptr, SimInterface::kMeasurement, i.descriptor, vendorId, productId}});
  std::string error;
  if (!Attach(*device.nodes[0], error) || !Show(device, error)) {
    std::fprintf(stderr, "lr51-hidraw-emu: %s\n", error.c_str());
    return false;
  }
  Wake();  // the loop watches the new node's socket before a program opens the node
  return true;
}

void HidrawBus::Watch(int fd, std::uint64_t tag) {
  epoll_event event{};
  event.events = EPOLLIN;
  event.data.u64 = tag | static_cast<std::uint32_t>(fd);
  epoll_ctl(epoll_, EPOLL_CTL_ADD, fd, &event);
}

void HidrawBus::WatchNewNodes() {
  std::lock_guard lock(busMutex_);
  for (; watchedNodes_ < nodes_.size(); ++watchedNodes_) {
    HidrawNode* node = nodes_[watchedNodes_].get();
    owners_[node->ListenerFd()] = node;
    Watch(node->ListenerFd(), kListenerTag);
  }
}

void HidrawBus::Pump() {
  const Clock::time_point now = Clock::now();
  std::optional<Clock::time_point> next;
  std::vector<HidrawNode*> nodes;
  {
    std::lock_guard bus(busMutex_);
    next = platform_.ProduceDue(now);
    for (const auto& node : nodes_) nodes.push_back(node.get());
  }
  for (HidrawNode* node : nodes) {
    const auto hold = node->Serve(now);
    if (hold && (!next || *hold < *next)) next = hold;
  }
  if (next == armed_) return;
  // steady_clock is CLOCK_MONOTONIC, the timer's clock; a time already past fires at once.
  itimerspec when{};
  if (next) when.it_value = TimespecOf(std::max(*next, now + std::chrono::nanoseconds(1)));
  timerfd_settime(timer_, TFD_TIMER_ABSTIME, &when, nullptr);
  armed_ = next;
}

void HidrawBus::Run() {
  loopThread_ = std::this_thread::get_id();
  pthread_setname_np(pthread_self(), "hidraw-bus");
  std::array<epoll_event, 64> events{};
  while (!stop_) {
    WatchNewNodes();
    Pump();
    const int n = epoll_wait(epoll_, events.data(), static_cast<int>(events.size()), -1);
    for (int k = 0; k < n; ++k) {
      const std::uint64_t tag = events[k].data.u64 & kTagMask;
      const int fd = static_cast<int>(events[k].data.u64 & ~kTagMask);
      if (tag == kWakeTag || tag == kTimerTag) {
        std::uint64_t count = 0;
        [[maybe_unused]] const ssize_t got = read(fd, &count, sizeof count);
        if (tag == kTimerTag) armed_.reset();  // it fired: the next time is set anew
        continue;
      }
      const auto owner = owners_.find(fd);
      if (owner == owners_.end()) continue;
      HidrawNode* node = owner->second;
      if (tag == kListenerTag) {
        for (const int connection : node->Accept()) {
          owners_[connection] = node;
          Watch(connection, kConnectionTag);
        }
      } else if (!node->Handle(fd)) {
        // Closed by the node, which takes it out of the loop's watch too.
        owners_.erase(owner);
      }
    }
  }
}

void HidrawBus::Stop() {
  stop_ = true;
  if (wakeFd_ >= 0) {
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t n = write(wakeFd_, &one, sizeof one);
  }
}

std::vector<vbus::InterfaceFigures> HidrawBus::Figures() const {
  std::lock_guard lock(busMutex_);
  std::vector<vbus::InterfaceFigures> all;
  for (const auto& node : nodes_) {
    for (const OpenFileCounts& c : node->Counts()) {
      all.push_back({c.path, c.made, c.delivered, c.dropped, c.read, std::nullopt});
    }
  }
  return all;
}

}  // namespace lr51::hidraw
