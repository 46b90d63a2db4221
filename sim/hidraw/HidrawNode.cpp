#include "sim/hidraw/HidrawNode.h"

#include <fcntl.h>
#include <linux/hidraw.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "devicelib/ReportQueue.h"
#include "sim/service/SimReportLines.h"

namespace lr51::hidraw {

using Clock = std::chrono::steady_clock;

struct HidrawNode::OpenFile {
  std::shared_ptr<SimHandle> handle;  // nullptr: a function that sends nothing, or gone
  std::uint64_t generation = 0;
  std::uint64_t read = 0;
  std::uint64_t discarded = 0;             // waiting in the queue when the instrument went away
  UMockdevIoctlClient* waiting = nullptr;  // a read that waits, with a reference held
  Clock::time_point holdEnd{};
  std::optional<Clock::time_point> lastEmpty;  // when the last read found nothing
  std::optional<OpenFileCounts> final;         // once closed
};

namespace {

// What the instrument sends without its report id: hidraw delivers an unnumbered report
// without it.
constexpr std::size_t kIdBytes = 1;

void Complete(UMockdevIoctlClient* client, long result, int error) {
  umockdev_ioctl_client_complete(client, result, error);
}

}  // namespace

HidrawNode::HidrawNode(std::string devnode, NodeFunction function, std::function<void()> wake,
                       bool logWrites)
    : devnode_(std::move(devnode)),
      function_(std::move(function)),
      wake_(std::move(wake)),
      logWrites_(logWrites) {}

HidrawNode::~HidrawNode() {
  std::lock_guard lock(mutex_);
  for (auto& [client, file] : files_) {
    if (file->waiting) g_object_unref(file->waiting);
    file->waiting = nullptr;
  }
  ClosePtyLocked();
  for (const RetiredPty& pty : retired_) {
    close(pty.slave);
    close(pty.master);
  }
  if (handler_) g_object_unref(handler_);
}

bool HidrawNode::Attach(UMockdevTestbed* testbed, std::string& error) {
  handler_ = umockdev_ioctl_base_new();
  g_signal_connect(handler_, "handle-read", G_CALLBACK(OnRead), this);
  g_signal_connect(handler_, "handle-write", G_CALLBACK(OnWrite), this);
  g_signal_connect(handler_, "handle-ioctl", G_CALLBACK(OnIoctl), this);
  g_signal_connect(handler_, "client-connected", G_CALLBACK(OnConnected), this);
  g_signal_connect(handler_, "client-vanished", G_CALLBACK(OnVanished), this);
  GError* failure = nullptr;
  if (!umockdev_testbed_attach_ioctl(testbed, devnode_.c_str(), handler_, &failure)) {
    error = "cannot emulate " + devnode_ + ": " + (failure ? failure->message : "unknown error");
    if (failure) g_error_free(failure);
    return false;
  }
  return true;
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
  for (auto& [client, file] : files_) {
    if (file->handle) file->discarded += file->handle->Queued();
    if (file->waiting) {
      Complete(file->waiting, -1, EIO);
      g_object_unref(file->waiting);
      file->waiting = nullptr;
    }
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
    for (const auto& [client, file] : files_) {
      if (file->generation == pty.generation) return false;
    }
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

gboolean HidrawNode::OnRead(UMockdevIoctlBase*, UMockdevIoctlClient* client, gpointer self) {
  static_cast<HidrawNode*>(self)->Read(client);
  return TRUE;
}
gboolean HidrawNode::OnWrite(UMockdevIoctlBase*, UMockdevIoctlClient* client, gpointer self) {
  static_cast<HidrawNode*>(self)->Write(client);
  return TRUE;
}
gboolean HidrawNode::OnIoctl(UMockdevIoctlBase*, UMockdevIoctlClient* client, gpointer self) {
  static_cast<HidrawNode*>(self)->Ioctl(client);
  return TRUE;
}
void HidrawNode::OnConnected(UMockdevIoctlBase*, UMockdevIoctlClient* client, gpointer self) {
  static_cast<HidrawNode*>(self)->Connect(client);
}
void HidrawNode::OnVanished(UMockdevIoctlBase*, UMockdevIoctlClient* client, gpointer self) {
  static_cast<HidrawNode*>(self)->Vanish(client);
}

void HidrawNode::Connect(UMockdevIoctlClient* client) {
  auto file = std::make_shared<OpenFile>();
  {
    std::lock_guard lock(mutex_);
    file->generation = generation_;
    if (plugged_ && function_.instrument) {
      file->handle = std::dynamic_pointer_cast<SimHandle>(
          function_.instrument->OpenInterface(function_.interface, OpenMode::kWorking));
    }
    files_[client] = file;
    opened_.push_back(file);
  }
  if (file->handle) file->handle->SetQueuedListener(wake_);
}

void HidrawNode::Vanish(UMockdevIoctlClient* client) {
  std::shared_ptr<OpenFile> file;
  {
    std::lock_guard lock(mutex_);
    const auto it = files_.find(client);
    if (it == files_.end()) return;
    file = it->second;
    files_.erase(it);
    if (file->waiting) g_object_unref(file->waiting);
    file->waiting = nullptr;
    file->final = CountsOf(*file);
    KeepWakeLocked();
    CloseRetiredLocked();
  }
  // The handle goes here, outside the node's lock: the model takes its own.
  file->handle.reset();
}

bool HidrawNode::AnswerLocked(OpenFile& file, UMockdevIoctlClient* client) {
  if (!plugged_ || file.generation != generation_) {
    Complete(client, -1, EIO);
    return true;
  }
  if (!file.handle) return false;
  std::array<std::uint8_t, kLongestReport> report{};
  const ReadResult r = file.handle->Read(report, std::chrono::milliseconds{0});
  if (r.status == ReadStatus::kEndOfFile) {
    Complete(client, -1, EIO);
    return true;
  }
  if (r.status != ReadStatus::kOk) return false;
  UMockdevIoctlData* buffer = umockdev_ioctl_client_get_arg(client);
  const std::size_t payload = r.bytes > kIdBytes ? r.bytes - kIdBytes : 0;
  // hidraw hands over as much of the report as the buffer holds.
  const std::size_t n = std::min(payload, static_cast<std::size_t>(std::max(buffer->data_len, 0)));
  std::memcpy(buffer->data, report.data() + kIdBytes, n);
  ++file.read;
  Complete(client, static_cast<long>(n), 0);
  return true;
}

void HidrawNode::Read(UMockdevIoctlClient* client) {
  std::lock_guard lock(mutex_);
  const auto it = files_.find(client);
  if (it == files_.end()) {
    Complete(client, -1, EBADF);
    return;
  }
  OpenFile& file = *it->second;
  if (file.waiting) {
    // One read at a time per file is all hidapi makes; a second one is not held too.
    Complete(client, -1, EAGAIN);
    return;
  }
  if (AnswerLocked(file, client)) {
    file.lastEmpty.reset();
    KeepWakeLocked();
    return;
  }
  // The pty woke this reader for another file's report, or it does not wait at all: as
  // after a poll() that found nothing, the read ends at once. Only a reader that comes
  // straight back (hidapi's wait loop) waits for a report of its own, so it does not spin.
  const Clock::time_point now = Clock::now();
  if (!file.lastEmpty || now - *file.lastEmpty > kWaitLoop) {
    file.lastEmpty = now;
    Complete(client, -1, EAGAIN);
    return;
  }
  file.waiting = client;
  g_object_ref(client);
  file.holdEnd = now + kReadHold;
  wake_();
}

void HidrawNode::Write(UMockdevIoctlClient* client) {
  UMockdevIoctlData* buffer = umockdev_ioctl_client_get_arg(client);
  const std::span<const std::uint8_t> report(
      buffer->data, static_cast<std::size_t>(std::max(buffer->data_len, 0)));
  std::shared_ptr<OpenFile> file;
  bool alive = false;
  {
    std::lock_guard lock(mutex_);
    const auto it = files_.find(client);
    if (it != files_.end()) file = it->second;
    alive = file && plugged_ && file->generation == generation_;
  }
  int result = -1;
  int error = ENODEV;
  if (alive && !file->handle) {
    result = static_cast<int>(report.size());  // a device that takes what it is sent
  } else if (alive) {
    // hidraw sends the report id byte along: 00 for the instrument's unnumbered reports.
    result = file->handle->Write(report);
    error = EPIPE;  // the instrument refused it
  }
  if (logWrites_) {
    const std::string line = vbus::WriteLine("lr51-hidraw-emu", devnode_, report, result);
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fflush(stdout);
  }
  Complete(client, result < 0 ? -1 : result, result < 0 ? error : 0);
  wake_();  // an answer may wait now
}

void HidrawNode::Ioctl(UMockdevIoctlClient* client) {
  const unsigned long request = umockdev_ioctl_client_get_request(client);
  UMockdevIoctlData* arg = umockdev_ioctl_client_get_arg(client);
  const auto fill = [&](std::size_t size, const auto& write) {
    GError* failure = nullptr;
    UMockdevIoctlData* data = umockdev_ioctl_data_resolve(arg, 0, size, &failure);
    if (data == nullptr) {
      if (failure) g_error_free(failure);
      Complete(client, -1, EFAULT);
      return;
    }
    const long result = write(data->data);
    Complete(client, result, result < 0 ? EINVAL : 0);
    g_object_unref(data);
  };
  const auto& descriptor = function_.descriptor;
  switch (request) {
    case HIDIOCGRDESCSIZE:
      fill(sizeof(int), [&](std::uint8_t* out) {
        const int size = static_cast<int>(descriptor.size());
        std::memcpy(out, &size, sizeof size);
        return 0L;
      });
      return;
    case HIDIOCGRDESC:
      fill(sizeof(hidraw_report_descriptor), [&](std::uint8_t* out) {
        hidraw_report_descriptor d{};
        std::memcpy(&d.size, out, sizeof d.size);
        // hidraw refuses a size beyond the descriptor's.
        if (d.size > descriptor.size()) return -1L;
        std::memcpy(out + offsetof(hidraw_report_descriptor, value), descriptor.data(), d.size);
        return 0L;
      });
      return;
    case HIDIOCGRAWINFO:
      fill(sizeof(hidraw_devinfo), [&](std::uint8_t* out) {
        hidraw_devinfo info{};
        info.bustype = 0x03;  // BUS_USB
        info.vendor = static_cast<__s16>(function_.vendorId);
        info.product = static_cast<__s16>(function_.productId);
        std::memcpy(out, &info, sizeof info);
        return 0L;
      });
      return;
    default:
      Complete(client, -1, ENOTTY);
  }
}

std::optional<Clock::time_point> HidrawNode::Serve(Clock::time_point now) {
  std::lock_guard lock(mutex_);
  std::optional<Clock::time_point> earliest;
  for (auto& [client, file] : files_) {
    if (!file->waiting) continue;
    const bool answered = AnswerLocked(*file, file->waiting);
    if (!answered && now < file->holdEnd) {
      if (!earliest || file->holdEnd < *earliest) earliest = file->holdEnd;
      continue;
    }
    // Nothing came for this file within the hold: as a read of an empty hidraw queue
    // that does not block.
    if (!answered) Complete(file->waiting, -1, EAGAIN);
    file->lastEmpty = answered ? std::nullopt : std::optional(now);
    g_object_unref(file->waiting);
    file->waiting = nullptr;
  }
  KeepWakeLocked();
  return earliest;
}

void HidrawNode::KeepWakeLocked() {
  if (master_ < 0) return;
  bool waiting = false;
  for (const auto& [client, file] : files_) {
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
