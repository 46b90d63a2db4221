#include "sim/service/BusService.h"

#include <fcntl.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <thread>

#include "devicelib/system/RuntimeFolder.h"
#include "devicelib/vbus/BusConnection.h"
#include "sim/service/ServiceListener.h"
#include "sim/service/SimReportLines.h"

namespace lr51::vbus {
namespace {

using namespace std::chrono_literals;
using std::chrono::milliseconds;
using std::chrono::steady_clock;

constexpr std::size_t kMostConnections = 1024;
// Descriptors the service keeps for itself beyond its connections: its socket, epoll and
// signals, the instruments' arrival watch, standard streams.
constexpr std::size_t kSpareDescriptors = 32;
// What a client's socket has not taken: beyond half of it its requests wait; a watcher
// that lets this much pile up has fallen behind for good and is let go (it lists anew).
constexpr std::size_t kMostWaiting = 64 * 1024;
// Requests of one client taken in at one pass, so a busy client cannot hold the others up.
constexpr int kReadsPerPass = 4;
constexpr int kEventsPerPass = 64;
// Connections taken in at one pass: a burst of thousands is taken in slices, between
// which the reports due go out.
constexpr int kAcceptsPerPass = 32;

std::size_t DefaultMaxConnections() {
  rlimit limit{};
  if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) {
    return kMostConnections;
  }
  const auto descriptors = static_cast<std::size_t>(limit.rlim_cur);
  if (descriptors <= 2 * kSpareDescriptors) return descriptors / 2;
  return std::min(kMostConnections, descriptors - kSpareDescriptors);
}

std::string Narrow(const std::u16string& s) {
  std::string out;
  for (char16_t c : s) out.push_back(c < 0x80 ? static_cast<char>(c) : '?');
  return out;
}

void LogWrite(const std::string& path, const std::vector<std::uint8_t>& report, int result) {
  const std::string line = WriteLine("lr51-sim", path, report, result);
  // One write per line, so lines never interleave with the counts printed meanwhile.
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::fflush(stdout);
}

void Signal(int eventFd) {
  const std::uint64_t one = 1;
  [[maybe_unused]] const ssize_t n = write(eventFd, &one, sizeof one);
}

// The descriptor table of a process grows as it opens more, and each time it grows the
// kernel waits for a grace period of every thread (30 ms and more on a loaded machine): in
// the middle of taking in a burst of connections, every report held back meanwhile. Grown
// once at the start to what the service will ever hold, it never grows again.
void ReserveDescriptors(int anyOpen, std::size_t count) {
  rlimit limit{};
  if (getrlimit(RLIMIT_NOFILE, &limit) != 0) return;
  const std::size_t most =
      limit.rlim_cur == RLIM_INFINITY ? count : std::min<std::size_t>(count, limit.rlim_cur - 1);
  const int high = fcntl(anyOpen, F_DUPFD_CLOEXEC, static_cast<int>(most));
  if (high >= 0) close(high);
}

void Drain(int eventFd) {
  std::uint64_t count = 0;
  [[maybe_unused]] const ssize_t n = read(eventFd, &count, sizeof count);
}

}  // namespace

BusService::BusService(SimPlatform& platform, std::string socketPath)
    : platform_(platform),
      socketPath_(std::move(socketPath)),
      maxConnections_(DefaultMaxConnections()),
      streams_(platform) {}

BusService::~BusService() {
  Stop();
  // A Stop() of another thread (a signal's) writes its wake-up before the descriptors go.
  while (!stopDone_.load()) std::this_thread::yield();
  streams_.Stop();
  // Each client takes its signal back from the instrument before the descriptors go.
  clients_.clear();
  arrivals_.reset();
  for (int fd : {epollFd_, wakeFd_}) {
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
  epollFd_ = epoll_create1(EPOLL_CLOEXEC);
  wakeFd_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (epollFd_ < 0 || wakeFd_ < 0) {
    error = std::string("cannot set up the service's loop: ") + std::strerror(errno);
    return false;
  }
  if (!streams_.SetUp(error)) return false;
  ReserveDescriptors(epollFd_, maxConnections_ + kSpareDescriptors);
  if (!listener_.Listen(socketPath_, error)) return false;
  Watch(listener_.Fd(), EPOLLIN, true);
  Watch(wakeFd_, EPOLLIN, true);
  Watch(streams_.HandedOverFd(), EPOLLIN, true);
  arrivals_ = platform_.WatchArrivals();
  if (arrivals_) Watch(arrivals_->PollFd(), EPOLLIN, true);
  return true;
}

void BusService::Stop() {
  if (stopAsked_.exchange(true)) return;
  stopping_.store(true);
  if (wakeFd_ >= 0) Signal(wakeFd_);
  stopDone_.store(true);
}

void BusService::Watch(int fd, std::uint32_t events, bool add) {
  epoll_event event{};
  event.events = events;
  event.data.fd = fd;
  epoll_ctl(epollFd_, add ? EPOLL_CTL_ADD : EPOLL_CTL_MOD, fd, &event);
}

void BusService::Run() {
  streams_.Start();
  std::array<epoll_event, kEventsPerPass> events{};
  while (!stopping_) {
    // Woken by a client, by the delivery thread, or to take connections again after
    // running out of descriptors.
    int timeout = -1;
    if (listener_.Paused()) {
      const auto left =
          std::chrono::ceil<milliseconds>(listener_.PausedUntil() - steady_clock::now());
      timeout = static_cast<int>(std::max<std::int64_t>(left.count(), 0));
    }
    const int n = epoll_wait(epollFd_, events.data(), kEventsPerPass, timeout);
    if (n < 0 && errno != EINTR) break;
    if (listener_.Paused() && steady_clock::now() >= listener_.PausedUntil()) ResumeAccepting();
    for (int i = 0; i < n; ++i) {
      const int fd = events[static_cast<std::size_t>(i)].data.fd;
      const std::uint32_t what = events[static_cast<std::size_t>(i)].events;
      if (fd == wakeFd_) {
        Drain(wakeFd_);
      } else if (fd == listener_.Fd()) {
        Accept();
      } else if (fd == streams_.HandedOverFd()) {
        for (int handed : streams_.TakeHandedOver()) {
          if (ServiceClient* client = Find(handed)) {
            client->handedToLoop = false;
            MarkPending(*client);
          }
        }
      } else if (arrivals_ && fd == arrivals_->PollFd()) {
        arrivals_->Dispatch([this](const std::u16string& name) { Broadcast(Narrow(name)); });
      } else if (ServiceClient* client = Find(fd)) {
        if ((what & EPOLLOUT) != 0) MarkPending(*client);
        // A client that closed with reports unread in its socket leaves an error here
        // (ECONNRESET), but what it sent before is handled first.
        if ((what & (EPOLLIN | EPOLLHUP | EPOLLERR)) != 0) ReadRequests(*client);
        if ((what & (EPOLLHUP | EPOLLERR)) != 0) {
          if (ServiceClient* still = Find(fd)) Close(still);
        }
      }
    }
    FlushPending();
  }
  streams_.Stop();
}

void BusService::MarkPending(ServiceClient& client) {
  if (client.pending) return;
  client.pending = true;
  pending_.push_back(client.Fd());
}

void BusService::Accept() {
  listener_.Accept(
      [this](int fd) {
        if (!PeerIsSameUser(fd)) {
          close(fd);
        } else if (clients_.size() >= maxConnections_) {
          Refuse(fd);
        } else {
          clients_.emplace(fd, std::make_unique<ServiceClient>(fd));
          Watch(fd, EPOLLIN, true);
        }
      },
      kAcceptsPerPass);
  // Out of descriptors: nothing more is taken until one is free or a while has passed.
  if (listener_.Paused()) Watch(listener_.Fd(), 0, false);
}

void BusService::ResumeAccepting() {
  listener_.Resume();
  Watch(listener_.Fd(), EPOLLIN, false);
}

void BusService::Refuse(int fd) {
  BusMessage m = Message(MessageType::kRefused);
  m.text =
      "it serves " + std::to_string(maxConnections_) + " connections, the most it serves at once";
  const std::vector<std::uint8_t> frame = EncodeFrame(m);
  [[maybe_unused]] const ssize_t n =
      send(fd, frame.data(), frame.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
  close(fd);
}

ServiceClient* BusService::Find(int fd) {
  const auto it = clients_.find(fd);
  return it == clients_.end() ? nullptr : it->second.get();
}

void BusService::Close(ServiceClient* client) {
  epoll_ctl(epollFd_, EPOLL_CTL_DEL, client->Fd(), nullptr);
  // The figures of a reader that has gone are kept (see ServiceFigures); the memory it
  // shared goes.
  // Out of the delivery's hands before its figures are closed and it goes.
  if (client->stream) streams_.Remove(*client);
  if (client->counts) figures_.Closed(client->counts);
  clients_.erase(client->Fd());
  // A descriptor is free again: connections that waited for one are taken now.
  if (listener_.Paused()) ResumeAccepting();
}

void BusService::ReadRequests(ServiceClient& client) {
  for (int read = 0; read < kReadsPerPass; ++read) {
    const ReceiveStatus status = client.Input().Fill(0ms);
    while (auto message = client.Input().Next()) {
      if (!Handle(client, *message)) {
        Close(&client);
        return;
      }
    }
    if (client.Input().Closed()) {
      Close(&client);
      return;
    }
    if (status != ReceiveStatus::kOk) return;
  }
}

bool BusService::Handle(ServiceClient& client, const BusMessage& in) {
  BusMessage out;
  switch (in.type) {
    case MessageType::kList:
      out = Message(MessageType::kListReply);
      if (auto paths = platform_.ListInterfaces()) out.paths = std::move(*paths);
      break;
    case MessageType::kOpen:
      Open(client, in);
      return true;
    case MessageType::kGetAttributes:
      out = Message(MessageType::kAttributes);
      out.ok = client.device && client.device->GetAttributes(out.attributes);
      break;
    case MessageType::kGetProduct:
      out = Message(MessageType::kString);
      out.ok = client.device && client.device->GetProductString(out.string);
      break;
    case MessageType::kGetSerial:
      out = Message(MessageType::kString);
      out.ok = client.device && client.device->GetSerialString(out.string);
      break;
    case MessageType::kWrite:
      out = Message(MessageType::kWriteResult);
      out.result = static_cast<std::int16_t>(
          client.device ? std::clamp(client.device->Write(in.report), -1, 32767) : -1);
      if (logWrites_) LogWrite(client.openedPath, in.report, out.result);
      break;
    case MessageType::kWatch:
      // Counted as a watcher before the acknowledgement is queued: every arrival this loop
      // takes from now on is queued behind it, so none after it can be lost.
      client.watcher = true;
      out = Message(MessageType::kStatus);
      out.ok = true;
      break;
    case MessageType::kControl:
      Control(client, in);
      return true;
    default:
      // A client that sends what only the service sends is out of step: drop it.
      return false;
  }
  Answer(client, out);
  return true;
}

void BusService::Open(ServiceClient& client, const BusMessage& in) {
  BusMessage out = Message(MessageType::kStatus);
  if (!client.device) {
    client.device = platform_.Open(in.text, in.mode);
    client.openedPath = in.text;
    out.ok = client.device != nullptr;
  }
  const bool working = out.ok && in.mode == OpenMode::kWorking;
  if (working) {
    client.counts = std::make_shared<InterfaceCounts>();
    client.counts->path = in.text;
    client.stream = std::dynamic_pointer_cast<SimHandle>(client.device);
  }
  // A foreign device's interface sends nothing; an instrument's is streamed, and its
  // reader keeps its counts where the answer says.
  if (client.stream) {
    client.counts->reader =
        ReaderCounts::Create(socketPath_.substr(0, socketPath_.rfind('/')), out.text);
    client.counts->streamed = true;
  }
  Answer(client, out);
  if (!working) return;
  figures_.Opened(client.counts);
  if (client.stream) streams_.Add(client);
}

void BusService::Control(ServiceClient& client, const BusMessage& in) {
  BusMessage out = Message(MessageType::kStatus);
  if (in.op == ControlOp::kForeignArrival) {
    platform_.ForeignDeviceArrives(static_cast<std::uint16_t>(in.value >> 16),
                                   static_cast<std::uint16_t>(in.value & 0xFFFF));
    out.ok = true;
  } else if (in.instrument < platform_.InstrumentCount()) {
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
      case ControlOp::kForeignArrival:
        break;
    }
    out.ok = true;
  }
  Answer(client, out);
}

void BusService::Answer(ServiceClient& client, const BusMessage& answer) {
  // Behind every report made before the request was taken up, as a program that drops
  // what waits before its command relies on (in hidraw a report is in every open file the
  // moment it is made).
  if (client.stream) client.TakeStream();
  client.Queue(answer);
  MarkPending(client);
}

void BusService::Broadcast(const std::string& name) {
  BusMessage m = Message(MessageType::kArrival);
  m.text = name;
  for (auto& [fd, client] : clients_) {
    if (!client->watcher) continue;
    client->Queue(m);
    MarkPending(*client);
  }
}

void BusService::FlushPending() {
  std::vector<int> work;
  work.swap(pending_);
  std::vector<int> gone;
  for (int fd : work) {
    ServiceClient* client = Find(fd);
    if (!client || !client->pending) continue;
    client->pending = false;
    const ServiceClient::Flushed flushed = client->Flush();
    if (!flushed.ok || (client->watcher && flushed.waiting > kMostWaiting)) {
      gone.push_back(fd);
      continue;
    }
    const bool writable = flushed.waiting > 0;
    const bool reading = flushed.waiting < kMostWaiting / 2;
    if (writable != client->writable || reading != client->reading) {
      client->writable = writable;
      client->reading = reading;
      Watch(fd, (reading ? EPOLLIN : 0u) | (writable ? EPOLLOUT : 0u), false);
    }
  }
  for (int fd : gone) {
    // A client that closed while reports were on their way to it may have sent requests
    // before: they are handled before it goes.
    if (ServiceClient* client = Find(fd)) ReadRequests(*client);
    if (ServiceClient* client = Find(fd)) Close(client);
  }
}

std::vector<ConnectionStats> BusService::Stats() const { return figures_.Stats(); }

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
