#include "sim/service/BusService.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>

#include "devicelib/RuntimeFolder.h"
#include "devicelib/vbus/BusConnection.h"

namespace lr51::vbus {

using std::chrono::milliseconds;

struct BusService::Client {
  explicit Client(int fd) : connection(fd) {}
  BusConnection connection;
  std::mutex sendMutex;  // arrivals are sent from the forwarding thread
  DeviceHandle device;
  std::string openedPath;  // touched by the connection's own thread only
  std::atomic<bool> watcher{false};
  std::atomic<bool> done{false};
  ConnectionStats stats;

  bool Send(const BusMessage& m) {
    std::lock_guard lock(sendMutex);
    return connection.Send(m);
  }
};

namespace {

std::string Narrow(const std::u16string& s) {
  std::string out;
  for (char16_t c : s) out.push_back(c < 0x80 ? static_cast<char>(c) : '?');
  return out;
}

int Listen(const std::string& path, std::string& error) {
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
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    error = std::string("socket: ") + std::strerror(errno);
    return -1;
  }
  unlink(temporary.c_str());
  if (bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
      chmod(temporary.c_str(), 0600) != 0 || listen(fd, 64) != 0 ||
      rename(temporary.c_str(), path.c_str()) != 0) {
    error = "cannot listen on " + path + ": " + std::strerror(errno);
    unlink(temporary.c_str());
    close(fd);
    return -1;
  }
  return fd;
}

void LogWrite(const std::string& path, const std::vector<std::uint8_t>& report, int result) {
  std::string line = "lr51-sim: write " + path + ":";
  char hex[4];
  for (std::uint8_t b : report) {
    std::snprintf(hex, sizeof hex, " %02X", b);
    line += hex;
  }
  if (result < 0) line += " (refused)";
  line += "\n";
  // One write per line, so lines of several connections never interleave.
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::fflush(stdout);
}

}  // namespace

BusService::BusService(SimPlatform& platform, std::string socketPath)
    : platform_(platform), socketPath_(std::move(socketPath)) {}

BusService::~BusService() {
  Stop();
  {
    std::lock_guard lock(mutex_);
    for (auto& c : clients_) shutdown(c->connection.Fd(), SHUT_RDWR);
  }
  for (auto& t : threads_) t.second.join();
  if (listenFd_ >= 0) {
    close(listenFd_);
    unlink(socketPath_.c_str());
  }
  for (int fd : wakeFds_) {
    if (fd >= 0) close(fd);
  }
}

bool BusService::Start(std::string& error) {
  const std::string folder = socketPath_.substr(0, socketPath_.rfind('/'));
  if (!MakePrivateFolder(folder, error)) return false;
  if (auto existing = BusConnection::Connect(socketPath_)) {
    error = "another lr51-sim already serves on " + socketPath_;
    return false;
  }
  unlink(socketPath_.c_str());  // a stale socket of a service that is gone
  if (pipe2(wakeFds_, O_CLOEXEC | O_NONBLOCK) != 0) {
    error = std::string("pipe: ") + std::strerror(errno);
    return false;
  }
  listenFd_ = Listen(socketPath_, error);
  if (listenFd_ < 0) return false;
  arrivals_ = platform_.WatchArrivals();
  if (arrivals_) threads_.push_back({nullptr, std::thread([this] { ForwardArrivals(); })});
  return true;
}

void BusService::Stop() {
  if (stopping_.exchange(true)) return;
  if (wakeFds_[1] >= 0) {
    const char wake = 1;
    [[maybe_unused]] ssize_t n = write(wakeFds_[1], &wake, 1);
  }
}

void BusService::Run() {
  while (!stopping_) {
    pollfd fds[2] = {{listenFd_, POLLIN, 0}, {wakeFds_[0], POLLIN, 0}};
    const int ready = poll(fds, 2, 500);
    if (ready < 0 && errno != EINTR) break;
    // Finished connections: keep their figures, let their threads go.
    {
      std::lock_guard lock(mutex_);
      for (auto it = clients_.begin(); it != clients_.end();) {
        if ((*it)->done) {
          if (!(*it)->stats.path.empty()) finished_.push_back((*it)->stats);
          it = clients_.erase(it);
        } else {
          ++it;
        }
      }
    }
    ReapThreads();
    if (ready <= 0 || !(fds[0].revents & POLLIN)) continue;
    const int fd = accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) continue;
    if (!PeerIsSameUser(fd)) {
      close(fd);
      continue;
    }
    auto client = std::make_shared<Client>(fd);
    std::lock_guard lock(mutex_);
    clients_.push_back(client);
    threads_.push_back({client, std::thread([this, client] { Serve(client); })});
  }
}

void BusService::ReapThreads() {
  std::vector<std::thread> ended;
  {
    std::lock_guard lock(mutex_);
    for (auto it = threads_.begin(); it != threads_.end();) {
      if (it->first && it->first->done) {
        ended.push_back(std::move(it->second));
        it = threads_.erase(it);
      } else {
        ++it;
      }
    }
  }
  for (auto& t : ended) t.join();
}

void BusService::Serve(std::shared_ptr<Client> client) {
  BusMessage in;
  while (!stopping_) {
    const ReceiveStatus status = client->connection.Receive(in, milliseconds{200});
    if (status == ReceiveStatus::kTimeout) continue;
    if (status == ReceiveStatus::kClosed) break;
    BusMessage out;
    bool answer = true;
    switch (in.type) {
      case MessageType::kList: {
        out = Message(MessageType::kListReply);
        if (auto paths = platform_.ListInterfaces()) out.paths = std::move(*paths);
        break;
      }
      case MessageType::kOpen:
        out = Message(MessageType::kStatus);
        if (!client->device) {
          client->device = platform_.Open(in.text, in.mode);
          out.ok = client->device != nullptr;
          client->openedPath = in.text;
          if (out.ok && in.mode == OpenMode::kWorking) {
            std::lock_guard lock(mutex_);
            client->stats.path = in.text;
          }
        }
        break;
      case MessageType::kGetAttributes:
        out = Message(MessageType::kAttributes);
        out.ok = client->device && client->device->GetAttributes(out.attributes);
        break;
      case MessageType::kGetProduct:
        out = Message(MessageType::kString);
        out.ok = client->device && client->device->GetProductString(out.string);
        break;
      case MessageType::kGetSerial:
        out = Message(MessageType::kString);
        out.ok = client->device && client->device->GetSerialString(out.string);
        break;
      case MessageType::kRead: {
        out = Message(MessageType::kReport);
        if (!client->device) {
          out.status = ReadStatus::kError;
          break;
        }
        std::vector<std::uint8_t> buffer(in.maxLength);
        const ReadResult r = client->device->Read(buffer, milliseconds{in.waitMs});
        out.status = r.status;
        if (r.status == ReadStatus::kOk) {
          buffer.resize(std::min(r.bytes, buffer.size()));
          out.report = std::move(buffer);
          std::lock_guard lock(mutex_);
          ++client->stats.reports;
        }
        break;
      }
      case MessageType::kWrite:
        out = Message(MessageType::kWriteResult);
        out.result = static_cast<std::int16_t>(
            client->device ? std::clamp(client->device->Write(in.report), -1, 32767) : -1);
        if (logWrites_) LogWrite(client->openedPath, in.report, out.result);
        break;
      case MessageType::kWatch: {
        // Counted as a watcher and acknowledged under the send lock: an arrival broadcast
        // that sees the mark waits for the lock, so it can never reach the client before
        // the acknowledgement does.
        std::lock_guard lock(client->sendMutex);
        client->watcher = true;
        out = Message(MessageType::kStatus);
        out.ok = true;
        client->connection.Send(out);  // a failed send closes the connection: seen below
        answer = false;
        break;
      }
      case MessageType::kControl: {
        out = Message(MessageType::kStatus);
        if (in.instrument < platform_.InstrumentCount()) {
          SimInstrument& instrument = platform_.Instrument(in.instrument);
          switch (in.op) {
            case ControlOp::kUnplug:
              platform_.Unplug(instrument);
              break;
            case ControlOp::kPlug:
              platform_.Plug(instrument);
              break;
            case ControlOp::kLightLevel:
              instrument.SetLightLevel(in.value / 1000.0);
              break;
          }
          out.ok = true;
        }
        break;
      }
      default:
        // A client that sends what only the service sends is out of step: drop it.
        client->device.reset();
        client->done = true;
        return;
    }
    if (answer && !client->Send(out)) break;
  }
  client->device.reset();
  client->done = true;
}

void BusService::ForwardArrivals() {
  while (!stopping_) {
    pollfd fds[2] = {{arrivals_->PollFd(), POLLIN, 0}, {wakeFds_[0], POLLIN, 0}};
    if (poll(fds, 2, 500) <= 0 || !(fds[0].revents & POLLIN)) continue;
    arrivals_->Dispatch([this](const std::u16string& name) { Broadcast(Narrow(name)); });
  }
}

void BusService::Broadcast(const std::string& name) {
  std::vector<std::shared_ptr<Client>> watchers;
  {
    std::lock_guard lock(mutex_);
    for (auto& c : clients_) {
      if (c->watcher && !c->done) watchers.push_back(c);
    }
  }
  BusMessage m = Message(MessageType::kArrival);
  m.text = name;
  for (auto& w : watchers) w->Send(m);
}

std::vector<ConnectionStats> BusService::Stats() const {
  std::lock_guard lock(mutex_);
  std::vector<ConnectionStats> all = finished_;
  for (const auto& c : clients_) {
    if (!c->stats.path.empty()) all.push_back(c->stats);
  }
  return all;
}

bool SendControl(const std::string& socketPath, std::uint8_t op, std::uint8_t instrument,
                 std::int32_t value) {
  auto connection = BusConnection::Connect(socketPath);
  if (!connection) return false;
  BusMessage m = Message(MessageType::kControl);
  m.op = static_cast<ControlOp>(op);
  m.instrument = instrument;
  m.value = value;
  auto answer = connection->Exchange(m, MessageType::kStatus, milliseconds{3000});
  return answer && answer->ok;
}

}  // namespace lr51::vbus
