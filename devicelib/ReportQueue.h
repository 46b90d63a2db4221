#pragma once
// The input reports held for one reader of one interface, as the operating system holds
// them for an open hidraw file: at most 63, and when they are all taken, a report that
// arrives is lost (the newest goes, what waits stays).

#include <array>
#include <cstddef>
#include <cstdint>

namespace lr51 {

inline constexpr std::size_t kReportQueueDepth = 63;
inline constexpr std::size_t kLongestReport = 65;  // the parameter interface's reports

struct InputReport {
  std::uint8_t length = 0;
  std::array<std::uint8_t, kLongestReport> bytes{};
};

class ReportQueue {
 public:
  // False when full: the report given is the one lost.
  bool Push(const InputReport& report) {
    if (size_ == ring_.size()) return false;
    ring_[(head_ + size_) % ring_.size()] = report;
    ++size_;
    return true;
  }
  bool Pop(InputReport& report) {
    if (size_ == 0) return false;
    report = ring_[head_];
    head_ = (head_ + 1) % ring_.size();
    --size_;
    return true;
  }
  bool Empty() const { return size_ == 0; }
  bool Full() const { return size_ == ring_.size(); }
  std::size_t Size() const { return size_; }
  void Clear() { head_ = size_ = 0; }

 private:
  std::array<InputReport, kReportQueueDepth> ring_{};
  std::size_t head_ = 0;
  std::size_t size_ = 0;
};

}  // namespace lr51
