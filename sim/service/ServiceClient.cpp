#include "sim/service/ServiceClient.h"

#include <sys/socket.h>

#include <cerrno>

namespace lr51::vbus {

// A client's requests are short, and a burst of a thousand connections must not cost the
// service 64 KiB each (64 MB made and given back at once, page by page).
ServiceClient::ServiceClient(int fd) : input_(fd, kLongestFrame) {}

ServiceClient::~ServiceClient() {
  // The instrument's thread must not signal a client that is going.
  if (stream) stream->SetQueuedListener(nullptr);
}

void ServiceClient::Queue(const BusMessage& message) {
  std::lock_guard lock(mutex_);
  Append(message);
}

void ServiceClient::Append(const BusMessage& message) {
  const std::vector<std::uint8_t> frame = EncodeFrame(message);
  out_.insert(out_.end(), frame.begin(), frame.end());
  queuedBytes_ += frame.size();
}

void ServiceClient::AppendReport(const InputReport& report) {
  if (counts) ++counts->made;
  if (reportEnds_.size() >= kReportQueueDepth) {
    if (counts) counts->AddDropped(1);
    return;
  }
  BusMessage m = Message(MessageType::kReport);
  m.status = ReadStatus::kOk;
  m.report.assign(report.bytes.begin(), report.bytes.begin() + report.length);
  Append(m);
  reportEnds_.push_back(queuedBytes_);
}

void ServiceClient::TakeStream() {
  std::lock_guard lock(mutex_);
  if (ended_ || !queued.exchange(false)) return;
  const std::uint64_t lost = stream->DroppedReports().value_or(0);
  if (lost > streamDropped_ && counts) {
    counts->made += lost - streamDropped_;
    counts->AddDropped(lost - streamDropped_);
  }
  streamDropped_ = lost;
  if (!stream->TakeQueued([this](const InputReport& r) { AppendReport(r); })) {
    BusMessage end = Message(MessageType::kReport);
    end.status = ReadStatus::kEndOfFile;
    Append(end);
    ended_ = true;
  }
}

ServiceClient::Flushed ServiceClient::Flush() {
  std::lock_guard lock(mutex_);
  Flushed result;
  result.ok = SendLocked();
  result.waiting = WaitingLocked();
  roomAwaited_ = result.ok && result.waiting > 0;
  return result;
}

bool ServiceClient::Send() {
  std::lock_guard lock(mutex_);
  if (roomAwaited_) return true;
  return SendLocked() && WaitingLocked() == 0;
}

bool ServiceClient::SendLocked() {
  while (WaitingLocked() > 0) {
    const ssize_t n =
        send(Fd(), out_.data() + outBegin_, WaitingLocked(), MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
    if (n <= 0) return false;
    outBegin_ += static_cast<std::size_t>(n);
    sentBytes_ += static_cast<std::uint64_t>(n);
  }
  while (!reportEnds_.empty() && reportEnds_.front() <= sentBytes_) {
    reportEnds_.pop_front();
    if (counts) ++counts->delivered;
  }
  if (outBegin_ == out_.size()) {
    out_.clear();
    outBegin_ = 0;
  } else if (outBegin_ > 64 * 1024) {
    out_.erase(out_.begin(), out_.begin() + static_cast<std::ptrdiff_t>(outBegin_));
    outBegin_ = 0;
  }
  return true;
}

}  // namespace lr51::vbus
