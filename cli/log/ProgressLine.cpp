#include "cli/log/ProgressLine.h"

#include <string>
#include <system_error>

namespace lr51::cli {
namespace {

constexpr std::chrono::milliseconds kProgressTick{250};

}  // namespace

ProgressLine::ProgressLine(OutputSink& terminal, bool shown) : terminal_(terminal) {
  if (!shown) return;
  try {
    shown_ = true;
    thread_ = std::thread([this] { Run(); });
  } catch (const std::system_error&) {
    // Without a thread the run goes on without showing how it goes.
    shown_ = false;
  }
}

ProgressLine::~ProgressLine() { Finish(); }

void ProgressLine::Finish() {
  if (!thread_.joinable()) return;
  {
    const std::lock_guard lock(mutex_);
    finishing_ = true;
  }
  wake_.notify_one();
  thread_.join();
  Show(true);
}

void ProgressLine::Run() {
  std::unique_lock lock(mutex_);
  while (!wake_.wait_for(lock, kProgressTick, [this] { return finishing_; })) {
    lock.unlock();
    Show(false);
    lock.lock();
  }
}

void ProgressLine::Say(const std::string& message) {
  const std::lock_guard lock(writeMutex_);
  // The progress, if shown, is cleared from its line first ("\r", erase the line).
  terminal_.Write((shown_ ? "\r\x1b[K" : "") + std::string("lr51: ") + message + "\n");
}

void ProgressLine::Show(bool last) {
  const std::uint64_t written = written_.load(std::memory_order_relaxed);
  const std::int64_t seconds = elapsedUs_.load(std::memory_order_relaxed) / 1'000'000;
  const std::lock_guard lock(writeMutex_);
  terminal_.Write("\rlr51: " + std::to_string(written) + " readings, " + std::to_string(seconds) +
                  " s" + (last ? "\n" : ""));
}

}  // namespace lr51::cli
