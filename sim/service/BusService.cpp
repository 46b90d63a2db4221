#include "sim/service/BusService.h"

#include <fcntl.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/timerfd.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "devicelib/RuntimeFolder.h"
#include "devicelib/vbus/BusConnection.h"
#include "sim/service/ServiceListener.h"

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
  std::string line = "lr51-sim: write " + path + ":";
  char hex[4];
  for (std::uint8_t b : report) {
    std::snprintf(hex, sizeof hex, " %02X", b);
    line += hex;
  }
  if (result < 0) line += " (refused)";
  line += "\n";
  // One write per line, so lines never interleave with the counts printed meanwhile.
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::fflush(stdout);
}

void Signal(int eventFd) {
  const std::uint64_t one = 1;
  [[maybe_unused]] const ssize_t n = write(eventFd, &one, sizeof one);
}

void Drain(int eventFd) {
  std::uint64_t count = 0;
  [[maybe_unused]] const ssize_t n = read(eventFd, &count, sizeof count);
}

}  // namespace

BusService::BusService(SimPlatform& platform, std::string socketPath)
    : platform_(platform),
      socketPath_(std::move(socketPath)),
      maxConnections_(DefaultMaxConnections()) {}

BusService::~BusService() {
  Stop();
  // Each client takes its signal back from the instrument before the descriptors go.
  clients_.clear();
  arrivals_.reset();
  for (int fd : {epollFd_, wakeFd_, reportsFd_, timerFd_}) {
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
  reportsFd_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  timerFd_ = timerfd_create(CLOCK_MONOTONIC, TFD_CLOEXEC | TFD_NONBLOCK);
  if (epollFd_ < 0 || wakeFd_ < 0 || reportsFd_ < 0 || timerFd_ < 0) {
    error = std::string("cannot set up the service's loop: ") + std::strerror(errno);
    return false;
  }
  if (!listener_.Listen(socketPath_, error)) return false;
  Watch(listener_.Fd(), EPOLLIN, true);
  Watch(wakeFd_, EPOLLIN, true);
  Watch(reportsFd_, EPOLLIN, true);
  Watch(timerFd_, EPOLLIN, true);
  arrivals_ = platform_.WatchArrivals();
  if (arrivals_) Watch(arrivals_->PollFd(), EPOLLIN, true);
  return true;
}

void BusService::Stop() {
  if (stopping_.exchange(true)) return;
  if (wakeFd_ >= 0) Signal(wakeFd_);
}

void BusService::Watch(int fd, std::uint32_t events, bool add) {
  epoll_event event{};
  event.events = events;
  event.data.fd = fd;
  epoll_ctl(epollFd_, add ? EPOLL_CTL_ADD : EPOLL_CTL_MOD, fd, &event);
}

void BusService::Run() {
  loopThread_ = std::this_thread::get_id();
  std::array<epoll_event, kEventsPerPass> events{};
  due_ = platform_.ProduceDue(steady_clock::now());
  while (!stopping_) {
    ArmTimer();
    const int n = epoll_wait(epollFd_, events.data(), kEventsPerPass, -1);
    if (n < 0 && errno != EINTR) break;
    if (listener_.Paused() && steady_clock::now() >= listener_.PausedUntil()) ResumeAccepting();
    for (int i = 0; i < n; ++i) {
      DeliverDue();
      const int fd = events[static_cast<std::size_t>(i)].data.fd;
      const std::uint32_t what = events[static_cast<std::size_t>(i)].events;
      if (fd == timerFd_) {
        armed_.reset();  // set again below, which also clears it
      } else if (fd == wakeFd_) {
        Drain(wakeFd_);
      } else if (fd == listener_.Fd()) {
        Accept();
      } else if (fd == reportsFd_) {
        // Cleared before it is read: a report queued from now on signals again.
        signalled_ = false;
        Drain(reportsFd_);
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
    DeliverDue();
    FlushPending();
  }
}

void BusService::ArmTimer() {
  std::optional<steady_clock::time_point> wake = due_;
  if (listener_.Paused() && (!wake || listener_.PausedUntil() < *wake)) {
    wake = listener_.PausedUntil();
  }
  if (wake == armed_) return;
  itimerspec at{};
  if (wake) {
    // steady_clock is CLOCK_MONOTONIC; a time not in the future would disarm the timer.
    const auto ns = std::max<std::int64_t>(
        std::chrono::duration_cast<std::chrono::nanoseconds>(wake->time_since_epoch()).count(), 1);
    at.it_value.tv_sec = static_cast<time_t>(ns / 1'000'000'000);
    at.it_value.tv_nsec = static_cast<long>(ns % 1'000'000'000);
  }
  timerfd_settime(timerFd_, TFD_TIMER_ABSTIME, &at, nullptr);
  armed_ = wake;
}

void BusService::DeliverDue() {
  if (due_) {
    const auto now = steady_clock::now();
    if (now >= *due_) due_ = platform_.ProduceDue(now);
  }
  if (!reportsQueued_.exchange(false)) return;
  for (ServiceClient* client : streams_) {
    if (!client->queued) continue;
    Stream(*client);
    // What a socket does not take now waits for the end of the pass, or for room.
    if (!client->writable) client->Flush();
  }
}

void BusService::Stream(ServiceClient& client) {
  if (client.ended || !client.queued.exchange(false)) return;
  // Reports the instrument's own queue for this handle lost while the loop was busy,
  // counted (and the reader told) before anything made after them goes out.
  const std::uint64_t lost = client.stream->DroppedReports().value_or(0);
  if (lost > client.streamDropped && client.counts) {
    client.counts->made += lost - client.streamDropped;
    client.counts->AddDropped(lost - client.streamDropped);
  }
  client.streamDropped = lost;
  const bool alive =
      client.stream->TakeQueued([&client](const InputReport& r) { client.QueueReport(r); });
  if (!alive) client.QueueEnd();
  MarkPending(client);
}

void BusService::MarkPending(ServiceClient& client) {
  if (client.pending) return;
  client.pending = true;
  pending_.push_back(client.Fd());
}

void BusService::Accept() {
  listener_.Accept(
      [this](int fd) {
        DeliverDue();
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
  if (client->counts) figures_.Closed(client->counts);
  std::erase(streams_, client);
  clients_.erase(client->Fd());
  // A descriptor is free again: connections that waited for one are taken now.
  if (listener_.Paused()) ResumeAccepting();
}

void BusService::ReadRequests(ServiceClient& client) {
  for (int read = 0; read < kReadsPerPass; ++read) {
    const ReceiveStatus status = client.Input().Fill(0ms);
    while (auto message = client.Input().Next()) {
      DeliverDue();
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
  if (!client.stream) return;
  streams_.push_back(&client);
  ServiceClient* target = &client;
  // Runs under the instrument's lock: it only marks. Reports made on the loop's own
  // thread need no wake-up, as the loop looks at what was queued between any two pieces
  // of work.
  auto signal = [this, target] {
    target->queued = true;
    reportsQueued_ = true;
    if (std::this_thread::get_id() != loopThread_ && !signalled_.exchange(true)) {
      Signal(reportsFd_);
    }
  };
  client.stream->SetQueuedListener(signal);
  signal();  // whatever was queued between the open and now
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
  if (client.stream) Stream(client);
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
    if (!client->Flush() || (client->watcher && client->Waiting() > kMostWaiting)) {
      gone.push_back(fd);
      continue;
    }
    const bool writable = client->Waiting() > 0;
    const bool reading = client->Waiting() < kMostWaiting / 2;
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
