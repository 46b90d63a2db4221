#include "sim/hidraw/HidrawNode.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstring>

#include "devicelib/ReportQueue.h"
#include "sim/hidraw/HidrawIoctl.h"
#include "sim/service/SimReportLines.h"

namespace lr51::hidraw {

using Clock = std::chrono::steady_clock;

struct HidrawNode::OpenFile {
  int fd = -1;                        // the file's connection
  std::shared_ptr<SimHandle> handle;  // nullptr: a function that sends nothing, or gone
  std::uint64_t generation = 0;
  std::uint64_t read = 0;
  std::uint64_t discarded = 0;            // waiting in the queue when the instrument went away
  std::optional<PreloadRequest> waiting;  // a read that waits
  Clock::time_point holdEnd{};
  std::optional<Clock::time_point> lastEmpty;  // when the last read found nothing
  std::optional<OpenFileCounts> final;         // once closed
};

namespace {

// What the instrument sends without its report id: hidraw delivers an unnumbered report
// without it.
constexpr std::size_t kIdBytes = 1;
// The longest report hidraw takes in one write() (the kernel's HID_MAX_BUFFER_SIZE).
constexpr std::size_t kLongestWrite = 16384;

}  // namespace

HidrawNode::HidrawNode(std::string devnode, NodeFunction function, std::function<void()> wake,
                       bool logWrites)
    : devnode_(std::move(devnode)),
      function_(std::move(function)),
      wake_(std::move(wake)),
      logWrites_(logWrites) {}

HidrawNode::~HidrawNode() {
  std::lock_guard lock(mutex_);
  for (const auto& [fd, file] : files_) close(fd);
  files_.clear();
  ClosePtyLocked();
  for (const RetiredPty& pty : retired_) {
    close(pty.slave);
    close(pty.master);
  }
  if (listener_ >= 0) close(listener_);
}

bool HidrawNode::Listen(const std::string& socketPath, std::string& error) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (socketPath.size() >= sizeof address.sun_path) {
    error = "the socket path for " + devnode_ + " is too long: " + socketPath;
    return false;
  }
  std::memcpy(address.sun_path, socketPath.c_str(), socketPath.size() + 1);
  listener_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  unlink(socketPath.c_str());
  if (listener_ < 0 ||
      bind(listener_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
      listen(listener_, SOMAXCONN) != 0 || chmod(socketPath.c_str(), 0666) != 0) {
    error = "cannot emulate " + devnode_ + " on " + socketPath + ": " + std::strerror(errno);
    return false;
  }
  return true;
}

std::vector<int> HidrawNode::Accept() {
  std::vector<int> accepted;
  for (;;) {
    const int fd = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) {
      if (errno == EINTR) continue;
      break;  // EAGAIN: none left; anything else: the next wake-up tries again
    }
    BoundPreloadConnection(fd);
    auto file = std::make_shared<OpenFile>();
    file->fd = fd;
    {
      std::lock_guard lock(mutex_);
      file->generation = generation_;
      if (plugged_ && function_.instrument) {
        file->handle = std::dynamic_pointer_cast<SimHandle>(
            function_.instrument->OpenInterface(function_.interface, OpenMode::kWorking));
      }
      files_[fd] = file;
      opened_.push_back(file);
    }
    if (file->handle) file->handle->SetQueuedListener(wake_);
    accepted.push_back(fd);
  }
  return accepted;
}

bool HidrawNode::Handle(int fd) {
  std::shared_ptr<OpenFile> file;
  {
    std::lock_guard lock(mutex_);
    const auto it = files_.find(fd);
    if (it == files_.end()) return false;
    file = it->second;
  }
  const std::optional<PreloadRequest> request = ReceivePreloadRequest(fd);
  if (request) {
    switch (request->call) {
      case PreloadCall::kRead:
        Read(*file, *request);
        return true;
      case PreloadCall::kWrite:
        Write(*file, *request);
        return true;
      case PreloadCall::kIoctl:
        Ioctl(*file, *request);
        return true;
    }
  }
  std::shared_ptr<SimHandle> handle;
  std::lock_guard lock(mutex_);
  handle = ForgetLocked(fd);
  return false;
}

std::shared_ptr<SimHandle> HidrawNode::ForgetLocked(int fd) {
  const auto it = files_.find(fd);
  if (it == files_.end()) return nullptr;
  OpenFile& file = *it->second;
  file.waiting.reset();
  file.final = CountsOf(file);
  std::shared_ptr<SimHandle> handle = std::move(file.handle);
  files_.erase(it);
  close(fd);
  KeepWakeLocked();
  CloseRetiredLocked();
  return handle;
}

bool HidrawNode::Plug(std::optional<uid_t> owner, std::optional<gid_t> group, mode_t mode,
                      std::string& error) {
  std::lock_guard lock(mutex_);
  ClosePtyLocked();
  // Close-on-exec: a program started by the emulation must not hold the pty, or an unplug
  // would never hang it up.
  master_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  char name[64] = {};
  if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0 ||
      ptsname_r(master_, name, sizeof name) != 0) {
    error = std::string("no pty for ") + devnode_ + ": " + std::strerror(errno);
    ClosePtyLocked();
    return false;
  }
  slave_ = open(name, O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
  struct stat node {};
  termios raw{};
  if (slave_ < 0 || fstat(slave_, &node) != 0 || tcgetattr(slave_, &raw) != 0) {
    error = std::string("cannot open ") + name + ": " + std::strerror(errno);
    ClosePtyLocked();
    return false;
  }
  // Raw: the one wake byte is readable at once, and nothing is echoed back.
  cfmakeraw(&raw);
  tcsetattr(slave_, TCSANOW, &raw);
  if ((owner || group) && chown(name, owner.value_or(static_cast<uid_t>(-1)),
                                group.value_or(static_cast<gid_t>(-1))) != 0) {
    error = std::string("cannot hand ") + name + " over: " + std::strerror(errno);
    ClosePtyLocked();
    return false;
  }
  if (chmod(name, mode) != 0) {
    error = std::string("cannot set the mode of ") + name + ": " + std::strerror(errno);
    ClosePtyLocked();
    return false;
  }
  ptyPath_ = name;
  ptyDevice_ = node.st_rdev;
  ++generation_;
  plugged_ = true;
  awake_ = false;
  return true;
}

void HidrawNode::Unplug() {
  std::lock_guard lock(mutex_);
  plugged_ = false;
  for (auto& [fd, file] : files_) {
    if (file->handle) file->discarded += file->handle->Queued();
    if (file->waiting) CompletePreloadCall(fd, -1, EIO);
    file->waiting.reset();
  }
  // The pty stays open while a file of it is: a program that opened the node as a
  // session leader has it as its terminal, and a hang-up would send it SIGHUP, which
  // hidraw never does. The byte left in it wakes every reader, whose read() fails.
  if (master_ >= 0) {
    char byte = 'r';
    if (!awake_) awake_ = write(master_, &byte, 1) == 1;
    retired_.push_back({master_, slave_, generation_});
    master_ = slave_ = -1;
    awake_ = false;
  }
}

void HidrawNode::CloseRetiredLocked() {
  std::erase_if(retired_, [this](const RetiredPty& pty) {
    for (const auto& [fd, file] : files_) {
      if (file->generation == pty.generation) return false;
    }
    // A program that opened the node as a session leader keeps the pty as its terminal
    // after closing it, until it ends; a hang-up would send it SIGHUP. The pty's session
    // is asked of its master.
    pid_t session = 0;
    if (ioctl(pty.master, TIOCGSID, &session) == 0) return false;
    close(pty.slave);
    close(pty.master);
    return true;
  });
}

void HidrawNode::ClosePtyLocked() {
  if (slave_ >= 0) close(slave_);
  if (master_ >= 0) close(master_);
  slave_ = master_ = -1;
  awake_ = false;
}

bool HidrawNode::AnswerLocked(OpenFile& file) {
  const PreloadRequest& request = *file.waiting;
  if (!plugged_ || file.generation != generation_) {
    CompletePreloadCall(file.fd, -1, EIO);
    return true;
  }
  if (!file.handle) return false;
  std::array<std::uint8_t, kLongestReport> report{};
  const ReadResult r = file.handle->Read(report, std::chrono::milliseconds{0});
  if (r.status == ReadStatus::kEndOfFile) {
    CompletePreloadCall(file.fd, -1, EIO);
    return true;
  }
  if (r.status != ReadStatus::kOk) return false;
  const std::size_t payload = r.bytes > kIdBytes ? r.bytes - kIdBytes : 0;
  // hidraw hands over as much of the report as the buffer holds.
  const std::size_t n = std::min(payload, static_cast<std::size_t>(request.arg2));
  ++file.read;
  // The byte goes before the answer when this was the last report waiting: a reader that
  // polls straight after its read must not wake for it.
  KeepWakeLocked();
  CompletePreloadCall(file.fd, static_cast<long>(n), 0, request.arg1,
                      std::span(report).subspan(kIdBytes, n));
  return true;
}

void HidrawNode::Read(OpenFile& file, const PreloadRequest& request) {
  std::lock_guard lock(mutex_);
  file.waiting = request;
  if (AnswerLocked(file)) {
    file.waiting.reset();
    file.lastEmpty.reset();
    KeepWakeLocked();
    return;
  }
  // The pty woke this reader for another file's report, or it does not wait at all: as
  // after a poll() that found nothing, the read ends at once. Only a reader that comes
  // straight back (hidapi's wait loop) waits for a report of its own, so it does not spin.
  const Clock::time_point now = Clock::now();
  if (!file.lastEmpty || now - *file.lastEmpty > kWaitLoop) {
    file.waiting.reset();
    file.lastEmpty = now;
    CompletePreloadCall(file.fd, -1, EAGAIN);
    return;
  }
  file.holdEnd = now + kReadHold;
  wake_();
}

void HidrawNode::Write(OpenFile& file, const PreloadRequest& request) {
  std::vector<std::uint8_t> report(std::min<std::size_t>(request.arg2, kLongestWrite));
  if (request.arg2 > kLongestWrite) {
    CompletePreloadCall(file.fd, -1, EINVAL);  // as hidraw refuses a report that long
    return;
  }
  if (!FetchPreloadMemory(file.fd, request.arg1, report)) return;  // the loop sees it closed
  bool alive = false;
  {
    std::lock_guard lock(mutex_);
    alive = plugged_ && file.generation == generation_;
  }
  int result = -1;
  int error = ENODEV;
  if (alive && !file.handle) {
    result = static_cast<int>(report.size());  // a device that takes what it is sent
  } else if (alive) {
    // hidraw sends the report id byte along: 00 for the instrument's unnumbered reports.
    result = file.handle->Write(report);
    error = EPIPE;  // the instrument refused it
  }
  if (logWrites_) {
    const std::string line = vbus::WriteLine("lr51-hidraw-emu", devnode_, report, result);
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fflush(stdout);
  }
  CompletePreloadCall(file.fd, result < 0 ? -1 : result, result < 0 ? error : 0);
  wake_();  // an answer may wait now
}

void HidrawNode::Ioctl(OpenFile& file, const PreloadRequest& request) {
  AnswerHidrawIoctl(file.fd, request,
                    {function_.descriptor, function_.vendorId, function_.productId});
}

std::optional<Clock::time_point> HidrawNode::Serve(Clock::time_point now) {
  std::lock_guard lock(mutex_);
  std::optional<Clock::time_point> earliest;
  for (auto& [fd, file] : files_) {
    if (!file->waiting) continue;
    const bool answered = AnswerLocked(*file);
    if (!answered && now < file->holdEnd) {
      if (!earliest || file->holdEnd < *earliest) earliest = file->holdEnd;
      continue;
    }
    // Nothing came for this file within the hold: as a read of an empty hidraw queue
    // that does not block.
    if (!answered) CompletePreloadCall(fd, -1, EAGAIN);
    file->lastEmpty = answered ? std::nullopt : std::optional(now);
    file->waiting.reset();
  }
  KeepWakeLocked();
  return earliest;
}

void HidrawNode::KeepWakeLocked() {
  if (master_ < 0) return;
  bool waiting = false;
  for (const auto& [fd, file] : files_) {
    if (file->handle && file->handle->Queued() > 0) {
      waiting = true;
      break;
    }
  }
  if (waiting == awake_) return;
  char byte = 'r';
  if (waiting) {
    awake_ = write(master_, &byte, 1) == 1;
  } else {
    awake_ = !(read(slave_, &byte, 1) == 1 || errno == EAGAIN);
  }
}

OpenFileCounts HidrawNode::CountsOf(const OpenFile& file) const {
  if (file.final) return *file.final;
  OpenFileCounts c;
  c.path = devnode_;
  c.read = file.read;
  if (file.handle) {
    c.dropped = file.handle->DroppedReports().value_or(0);
    c.delivered = file.read + file.discarded + file.handle->Queued();
  }
  c.made = c.delivered + c.dropped;
  return c;
}

std::vector<OpenFileCounts> HidrawNode::Counts() const {
  std::lock_guard lock(mutex_);
  std::vector<OpenFileCounts> all;
  for (const auto& file : opened_) all.push_back(CountsOf(*file));
  return all;
}

}  // namespace lr51::hidraw
