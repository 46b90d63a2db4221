#include "devicelib/vbus/VirtualBusPlatform.h"

#include <sys/epoll.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

#include "devicelib/system/FileExchangeLock.h"
#include "devicelib/system/ReadingPriority.h"
#include "devicelib/system/RuntimeFolder.h"
#include "devicelib/vbus/BusConnection.h"
#include "devicelib/vbus/BusDevice.h"

namespace lr51::vbus {
namespace {

using std::chrono::milliseconds;

bool SocketExists(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISSOCK(st.st_mode);
}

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
    const auto answer = connection.Exchange(Message(MessageType::kWatch), MessageType::kStatus);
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
  std::string problem;
  // A folder that is not this user's own could hold anybody's socket: it is not used. One
  // that is not there yet is named when others could move it away where it is to be.
  const std::string folder = socketPath_.substr(0, socketPath_.rfind('/'));
  struct stat st {};
  const bool refused =
      !folder.empty() && (::lstat(folder.c_str(), &st) == 0 ? !CheckPrivateFolder(folder, problem)
                                                            : !CheckHoldingFolder(folder, problem));
  if (!refused && SocketExists(socketPath_)) {
    auto connection = BusConnection::Connect(socketPath_, kServiceWait, &problem);
    if (connection) {
      const auto answer =
          connection->Exchange(Message(MessageType::kList), MessageType::kListReply);
      if (answer) {
        for (const std::string& p : answer->paths) paths.push_back(kPathPrefix + p);
      } else if (!connection->Refusal().empty()) {
        problem =
            "lr51-sim at " + socketPath_ + " refused the connection: " + connection->Refusal();
      } else {
        problem = "lr51-sim at " + socketPath_ + " did not answer within " +
                  std::to_string(kServiceWait.count()) + " ms";
      }
    }
  }
  std::lock_guard lock(mutex_);
  problem_ = std::move(problem);
  return paths;
}

std::string VirtualBusPlatform::Problem() const {
  std::lock_guard lock(mutex_);
  return problem_;
}

DeviceHandle VirtualBusPlatform::Open(const std::string& path, OpenMode mode) {
  if (!path.starts_with(kPathPrefix)) return nullptr;
  auto connection = BusConnection::Connect(socketPath_);
  if (!connection) return nullptr;
  BusMessage request = Message(MessageType::kOpen);
  request.mode = mode;
  request.text = path.substr(std::char_traits<char>::length(kPathPrefix));
  auto answer = connection->Exchange(request, MessageType::kStatus);
  if (!answer || !answer->ok) return nullptr;
  std::unique_ptr<ReaderCounts> counts;
  if (!answer->text.empty()) {
    counts = ReaderCounts::Open(socketPath_.substr(0, socketPath_.rfind('/')), answer->text);
  }
  return std::make_shared<BusDevice>(std::move(connection), std::move(counts));
}

std::unique_ptr<ArrivalSource> VirtualBusPlatform::WatchArrivals() {
  auto source = std::make_unique<BusArrivals>(socketPath_);
  if (!source->Usable()) return nullptr;
  return source;
}

std::shared_ptr<ExchangeLock> VirtualBusPlatform::ExchangeLockOf(const std::string&,
                                                                 std::u16string_view serial) {
  return std::make_shared<FileExchangeLock>(serial);
}

std::string VirtualBusPlatform::RaiseReadingPriority() { return lr51::RaiseReadingPriority(); }

}  // namespace lr51::vbus
