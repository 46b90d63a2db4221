#include "devicelib/vbus/BusDevice.h"

#include <algorithm>

namespace lr51::vbus {
namespace {

using std::chrono::milliseconds;
using std::chrono::steady_clock;

// After a take-in that found the queue full, the socket is read on until it is empty (at
// most this many more reads): all that waited there arrived while the queue was full.
constexpr int kOverflowReads = 32;

}  // namespace

BusDevice::BusDevice(std::unique_ptr<BusConnection> connection,
                     std::unique_ptr<ReaderCounts> counts)
    : connection_(std::move(connection)), counts_(std::move(counts)) {}

bool BusDevice::GetAttributes(HidAttributes& out) {
  const auto answer = Exchange(Message(MessageType::kGetAttributes), MessageType::kAttributes);
  if (!answer || !answer->ok) return false;
  out = answer->attributes;
  return true;
}

bool BusDevice::GetProductString(std::u16string& out) {
  return GetString(MessageType::kGetProduct, out);
}

bool BusDevice::GetSerialString(std::u16string& out) {
  return GetString(MessageType::kGetSerial, out);
}

bool BusDevice::GetString(MessageType type, std::u16string& out) {
  const auto answer = Exchange(Message(type), MessageType::kString);
  if (!answer || !answer->ok) return false;
  out = answer->string;
  return true;
}

ReadResult BusDevice::Read(std::span<std::uint8_t> buffer, milliseconds wait) {
  const auto deadline = steady_clock::now() + std::max(wait, milliseconds{0});
  std::unique_lock lock(mutex_);
  bool askedService = wait > milliseconds{0};
  for (;;) {
    InputReport report;
    if (queue_.Pop(report)) {
      if (counts_) counts_->AddTaken(wait <= milliseconds{0});
      const std::size_t n = std::min<std::size_t>(report.length, buffer.size());
      std::copy_n(report.bytes.begin(), n, buffer.begin());
      return {ReadStatus::kOk, n};
    }
    // The service gone means the instrument is gone, as an unplugged device reads.
    if (ended_) return {ReadStatus::kEndOfFile, 0};
    const auto now = steady_clock::now();
    if (!receiving_ && !askedService) {
      // A read that does not wait (the drop of what waits before a command) must also see
      // the reports still on their way: the service may hold some for this interface, or
      // be about to send them, when the command that made them has been answered already.
      // Any request does: its answer comes behind everything the service had queued here.
      askedService = true;
      lock.unlock();
      Exchange(Message(MessageType::kGetAttributes), MessageType::kAttributes);
      lock.lock();
      continue;
    }
    if (!receiving_) {
      TakeIn(lock,
             std::chrono::ceil<milliseconds>(std::max(deadline - now, steady_clock::duration{})));
      if (queue_.Empty() && !ended_ && steady_clock::now() >= deadline) {
        return {ReadStatus::kTimeout, 0};
      }
      continue;
    }
    // Another thread takes in (a write waiting for its answer): it hands over what comes.
    if (now >= deadline) return {ReadStatus::kTimeout, 0};
    changed_.wait_until(lock, deadline);
  }
}

int BusDevice::Write(std::span<const std::uint8_t> report) {
  if (report.empty() || report.size() > kMaxReport) return -1;
  BusMessage request = Message(MessageType::kWrite);
  request.report.assign(report.begin(), report.end());
  const auto answer = Exchange(request, MessageType::kWriteResult);
  return answer ? answer->result : -1;
}

std::optional<std::uint64_t> BusDevice::DroppedReports() const {
  if (!counts_) return std::nullopt;
  std::lock_guard lock(mutex_);
  return dropped_ + counts_->DroppedInService();
}

std::optional<BusMessage> BusDevice::Exchange(const BusMessage& request, MessageType answerType) {
  std::lock_guard one(exchangeMutex_);
  {
    std::lock_guard lock(mutex_);
    if (connection_->Closed()) return std::nullopt;
    awaiting_ = true;
    answer_.reset();
  }
  const bool sent = connection_->Send(request);
  std::unique_lock lock(mutex_);
  const auto deadline = steady_clock::now() + kServiceWait;
  std::optional<BusMessage> answer;
  while (sent) {
    if (answer_) {
      answer = std::move(answer_);
      answer_.reset();
      break;
    }
    const auto now = steady_clock::now();
    if (connection_->Closed() || now >= deadline) break;
    if (!receiving_) {
      TakeIn(lock, std::chrono::ceil<milliseconds>(deadline - now));
    } else {
      changed_.wait_until(lock, deadline);
    }
  }
  awaiting_ = false;
  if (!answer || answer->type != answerType) {
    // An answer that is missing or of the wrong kind leaves the stream out of step.
    connection_->Shut();
    ended_ = true;
    changed_.notify_all();
    return std::nullopt;
  }
  return answer;
}

void BusDevice::TakeIn(std::unique_lock<std::mutex>& lock, milliseconds wait) {
  receiving_ = true;
  for (int read = 0; read <= kOverflowReads; ++read) {
    const std::uint64_t droppedBefore = dropped_;
    lock.unlock();
    const ReceiveStatus status = connection_->Fill(read == 0 ? wait : milliseconds{0});
    lock.lock();
    while (auto message = connection_->Next()) Take(*message);
    if (connection_->Closed()) ended_ = true;
    if (status != ReceiveStatus::kOk || dropped_ == droppedBefore) break;
  }
  receiving_ = false;
  changed_.notify_all();
}

void BusDevice::Take(BusMessage& message) {
  if (message.type == MessageType::kReport) {
    if (message.status != ReadStatus::kOk) {
      ended_ = true;
      return;
    }
    InputReport report;
    report.length = static_cast<std::uint8_t>(std::min(message.report.size(), kLongestReport));
    std::copy_n(message.report.begin(), report.length, report.bytes.begin());
    if (!queue_.Push(report)) {
      ++dropped_;
      if (counts_) counts_->AddDropped();
    }
    return;
  }
  if (awaiting_ && !answer_) {
    answer_ = std::move(message);
    return;
  }
  // An answer nobody asked for: the service is out of step with this side.
  connection_->Shut();
  ended_ = true;
}

}  // namespace lr51::vbus
