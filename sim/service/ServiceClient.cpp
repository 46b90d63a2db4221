#include "sim/service/ServiceClient.h"

#include <sys/socket.h>

#include <cerrno>

namespace lr51::vbus {

ServiceClient::ServiceClient(int fd) : input_(fd) {}

ServiceClient::~ServiceClient() {
  // The instrument's thread must not signal a client that is going.
  if (stream) stream->SetQueuedListener(nullptr);
}

void ServiceClient::Queue(const BusMessage& message) {
  const std::vector<std::uint8_t> frame = EncodeFrame(message);
  out_.insert(out_.end(), frame.begin(), frame.end());
  queuedBytes_ += frame.size();
}

void ServiceClient::QueueReport(const InputReport& report) {
  if (counts) ++counts->made;
  if (reportEnds_.size() >= kReportQueueDepth) {
    if (counts) counts->AddDropped(1);
    return;
  }
  BusMessage m = Message(MessageType::kReport);
  m.status = ReadStatus::kOk;
  m.report.assign(report.bytes.begin(), report.bytes.begin() + report.length);
  Queue(m);
  reportEnds_.push_back(queuedBytes_);
}

void ServiceClient::QueueEnd() {
  BusMessage m = Message(MessageType::kReport);
  m.status = ReadStatus::kEndOfFile;
  Queue(m);
  ended = true;
}

bool ServiceClient::Flush() {
  while (Waiting() > 0) {
    const ssize_t n = send(Fd(), out_.data() + outBegin_, Waiting(), MSG_NOSIGNAL | MSG_DONTWAIT);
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
