#pragma once
// A sink that collects what lr51 writes; safe to write from a worker while the test waits.

#include <mutex>
#include <string>

#include "cli/shared/OutputSink.h"

namespace lr51::cli {

class StringSink final : public OutputSink {
 public:
  bool Write(std::string_view text) override {
    std::lock_guard lock(mutex_);
    if (limit_ != std::string::npos && text_.size() + text.size() > limit_) return false;
    text_.append(text);
    return true;
  }
  std::string ErrorText() const override { return "No space left on device"; }
  std::string Text() const {
    std::lock_guard lock(mutex_);
    return text_;
  }
  // Refuses every write that would take the text past `bytes`.
  void FailAfter(std::size_t bytes) {
    std::lock_guard lock(mutex_);
    limit_ = bytes;
  }

 private:
  mutable std::mutex mutex_;
  std::string text_;
  std::size_t limit_ = std::string::npos;
};

}  // namespace lr51::cli
