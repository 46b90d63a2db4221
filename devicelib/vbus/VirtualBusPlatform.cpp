#include "devicelib/vbus/VirtualBusPlatform.h"

#include <sys/epoll.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <mutex>

#include "devicelib/vbus/BusConnection.h"

namespace lr51::vbus {
namespace {

using std::chrono::milliseconds;

// Longest a request may wait for the service's answer beyond its own wait: the service
// answers at once, so only a hung or overloaded service comes near it.
constexpr milliseconds kAnswerMargin{2000};

// A read waits in slices on the service, so that a write from another thread on the same
// interface never waits longer than one slice.
constexpr milliseconds kReadSlice{10};

bool SocketExists(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISSOCK(st.st_mode);
}

class BusDevice : public HidDevice {
 public:
  explicit BusDevice(std::unique_ptr<BusConnection> connection)
      : connection_(std::move(connection)) {}

  bool GetAttributes(HidAttributes& out) override {
    std::lock_guard lock(mutex_);
    auto answer = connection_->Exchange(Message(MessageType::kGetAttributes),
                                        MessageType::kAttributes, kAnswerMargin);
    if (!answer || !answer->ok) return false;
    out = answer->attributes;
    return true;
  }

  bool GetProductString(std::u16string& out) override {
    return GetString(MessageType::kGetProduct, out);
  }
  bool GetSerialString(std::u16string& out) override {
    return GetString(MessageType::kGetSerial, out);
  }

  ReadResult Read(std::span<std::uint8_t> buffer, milliseconds wait) override {
    const auto deadline = std::chrono::steady_clock::now() + wait;
    for (;;) {
      const auto left =
          std::chrono::duration_cast<milliseconds>(deadline - std::chrono::steady_clock::now());
      const milliseconds slice = std::clamp(left, milliseconds{0}, kReadSlice);
      BusMessage request = Message(MessageType::kRead);
      request.waitMs = static_cast<std::uint16_t>(slice.count());
      request.maxLength =
          static_cast<std::uint8_t>(std::min<std::size_t>(buffer.size(), kMaxReport));
      std::optional<BusMessage> answer;
      {
        std::lock_guard lock(mutex_);
        answer = connection_->Exchange(request, MessageType::kReport, slice + kAnswerMargin);
      }
      // The service gone means the instrument is gone, as an unplugged device reads.
      if (!answer) return {ReadStatus::kEndOfFile, 0};
      if (answer->status == ReadStatus::kOk) {
        const std::size_t n = std::min(answer->report.size(), buffer.size());
        std::copy_n(answer->report.begin(), n, buffer.begin());
        return {ReadStatus::kOk, n};
      }
      if (answer->status != ReadStatus::kTimeout || slice <= milliseconds{0} ||
          std::chrono::steady_clock::now() >= deadline) {
        return {answer->status, 0};
      }
    }
  }

  int Write(std::span<const std::uint8_t> report) override {
    if (report.empty() || report.size() > kMaxReport) return -1;
    BusMessage request = Message(MessageType::kWrite);
    request.report.assign(report.begin(), report.end());
    std::lock_guard lock(mutex_);
    auto answer = connection_->Exchange(request, MessageType::kWriteResult, kAnswerMargin);
    return answer ? answer->result : -1;
  }

 private:
  bool GetString(MessageType type, std::u16string& out) {
    std::lock_guard lock(mutex_);
    auto answer = connection_->Exchange(Message(type), MessageType::kString, kAnswerMargin);
    if (!answer || !answer->ok) return false;
    out = answer->string;
    return true;
  }

  std::mutex mutex_;  // one request at a time on the connection
  std::unique_ptr<BusConnection> connection_;
};

// Arrivals come from a watching connection to the service. While no service runs, the
// bus folder is watched for the socket to appear: a service that starts counts as the
// arrival of the instruments it serves.
class BusArrivals : public ArrivalSource {
 public:
  explicit BusArrivals(std::string socketPath) : socketPath_(std::move(socketPath)) {
    // One descriptor to watch whatever the state: the folder watch and, once connected,
    // the watching connection both sit in one epoll set.
    epoll_ = epoll_create1(EPOLL_CLOEXEC);
    inotify_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    Add(inotify_);
    TryConnect();
  }
  ~BusArrivals() override {
    watch_.reset();
    if (inotify_ >= 0) close(inotify_);
    if (epoll_ >= 0) close(epoll_);
  }

  int PollFd() const override { return epoll_; }

  void Dispatch(const Callback& onArrival) override {
    DrainInotify();
    if (!watch_) {
      if (TryConnect()) ReportListing(onArrival);
      return;
    }
    BusMessage message;
    for (;;) {
      const ReceiveStatus status = watch_->Receive(message, milliseconds{0});
      if (status == ReceiveStatus::kTimeout) return;
      if (status == ReceiveStatus::kClosed) {
        watch_.reset();
        WatchFolder();
        return;
      }
      if (message.type == MessageType::kArrival)
        onArrival(std::u16string(message.text.begin(), message.text.end()));
    }
  }

  bool Usable() const { return epoll_ >= 0 && (watch_ != nullptr || inotify_ >= 0); }

 private:
  void Add(int fd) {
    if (epoll_ < 0 || fd < 0) return;
    epoll_event event{};
    event.events = EPOLLIN;
    event.data.fd = fd;
    epoll_ctl(epoll_, EPOLL_CTL_ADD, fd, &event);
  }

  bool TryConnect() {
    // Checked again after the watch is placed, so a socket made meanwhile is not missed.
    for (int pass = 0; pass < 2; ++pass) {
      if (SocketExists(socketPath_)) {
        auto c = BusConnection::Connect(socketPath_);
        if (c && WatchAcknowledged(*c)) {
          watch_ = std::move(c);
          Add(watch_->Fd());
          Unwatch();
          return true;
        }
      }
      if (!WatchFolder()) break;
    }
    return false;
  }

  // The watch is in force only once the service has said so: until its thread has taken
  // up the request, an arrival would pass this connection by.
  static bool WatchAcknowledged(BusConnection& connection) {
    const auto answer =
        connection.Exchange(Message(MessageType::kWatch), MessageType::kStatus, kAnswerMargin);
    return answer && answer->ok;
  }

  // Watches the bus folder for the socket, or its parent until the folder is made.
  // True when the watch was (re)placed.
  bool WatchFolder() {
    if (inotify_ < 0) return false;
    const std::string folder = socketPath_.substr(0, socketPath_.rfind('/'));
    struct stat st {};
    const bool folderExists = ::stat(folder.c_str(), &st) == 0;
    if (folderWatch_ >= 0 && watchingFolder_ == folderExists) return false;
    Unwatch();
    const std::string parent = folder.substr(0, folder.rfind('/'));
    const std::string target = folderExists ? folder : (parent.empty() ? "/" : parent);
    folderWatch_ = inotify_add_watch(inotify_, target.c_str(), IN_CREATE | IN_MOVED_TO);
    watchingFolder_ = folderExists;
    return folderWatch_ >= 0;
  }

  void Unwatch() {
    if (folderWatch_ >= 0) inotify_rm_watch(inotify_, folderWatch_);
    folderWatch_ = -1;
  }

  void DrainInotify() {
    char events[4096];
    while (read(inotify_, events, sizeof events) > 0) {
    }
  }

  // A service that starts is the arrival of what it serves: each interface is reported
  // under its path with the ids it answers, as an arrival name carries them.
  void ReportListing(const Callback& onArrival) {
    VirtualBusPlatform bus(socketPath_);
    const auto paths = bus.ListInterfaces();
    if (!paths) return;
    for (const std::string& path : *paths) {
      HidAttributes attributes;
      const DeviceHandle probe = bus.Open(path, OpenMode::kProbeNoAccess);
      if (!probe || !probe->GetAttributes(attributes)) continue;
      char ids[32];
      std::snprintf(ids, sizeof ids, "#VID_%04X&PID_%04X", attributes.vendorId,
                    attributes.productId);
      const std::string name = path + ids;
      onArrival(std::u16string(name.begin(), name.end()));
    }
  }

  std::string socketPath_;
  int epoll_ = -1;
  int inotify_ = -1;
  int folderWatch_ = -1;
  bool watchingFolder_ = false;
  std::unique_ptr<BusConnection> watch_;
};

}  // namespace

VirtualBusPlatform::VirtualBusPlatform(std::string socketPath)
    : socketPath_(std::move(socketPath)) {}

std::optional<std::vector<std::string>> VirtualBusPlatform::ListInterfaces() {
  std::vector<std::string> paths;
  if (!SocketExists(socketPath_)) return paths;
  auto connection = BusConnection::Connect(socketPath_);
  if (!connection) return paths;
  auto answer =
      connection->Exchange(Message(MessageType::kList), MessageType::kListReply, kAnswerMargin);
  if (!answer) return paths;
  for (const std::string& p : answer->paths) paths.push_back(kPathPrefix + p);
  return paths;
}

DeviceHandle VirtualBusPlatform::Open(const std::string& path, OpenMode mode) {
  if (!path.starts_with(kPathPrefix)) return nullptr;
  auto connection = BusConnection::Connect(socketPath_);
  if (!connection) return nullptr;
  BusMessage request = Message(MessageType::kOpen);
  request.mode = mode;
  request.text = path.substr(std::char_traits<char>::length(kPathPrefix));
  auto answer = connection->Exchange(request, MessageType::kStatus, kAnswerMargin);
  if (!answer || !answer->ok) return nullptr;
  return std::make_shared<BusDevice>(std::move(connection));
}

std::unique_ptr<ArrivalSource> VirtualBusPlatform::WatchArrivals() {
  auto source = std::make_unique<BusArrivals>(socketPath_);
  if (!source->Usable()) return nullptr;
  return source;
}

}  // namespace lr51::vbus
