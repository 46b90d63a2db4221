#include "cli/log/HandOverWriter.h"

#include <algorithm>
#include <chrono>
#include <utility>

#include "cli/log/LogLine.h"

namespace lr51::cli {
namespace {

constexpr std::chrono::milliseconds kWriterTick{50};
// Readings waiting for the writer, beyond which the output is taken not to keep up
// (about eight minutes at 8000 reports per second, 128 MiB).
constexpr std::size_t kMostWaiting = 4'000'000;

}  // namespace

HandOverWriter::HandOverWriter(OutputSink& sink, const LogFormat& format, ProgressLine& progress)
    : sink_(sink), format_(format), progress_(progress) {
  thread_ = std::thread([this] { Run(); });
}

HandOverWriter::~HandOverWriter() { Finish(); }

bool HandOverWriter::Push(const Reading& reading) {
  const std::lock_guard lock(mutex_);
  if (failed_) return false;
  if (waiting_.size() >= kMostWaiting) {
    failed_ = true;
    error_ = "the output does not keep up with the instrument";
    return false;
  }
  waiting_.push_back(reading);
  return true;
}

bool HandOverWriter::PushLines(std::string_view lines, std::uint64_t readings,
                               std::chrono::microseconds elapsed) {
  const std::lock_guard lock(mutex_);
  if (failed_) return false;
  waitingLines_.append(lines);
  waitingLineReadings_ += readings;
  waitingLinesElapsed_ = elapsed;
  return true;
}

void HandOverWriter::Finish() {
  {
    const std::lock_guard lock(mutex_);
    if (finishing_) return;
    finishing_ = true;
  }
  wake_.notify_one();
  thread_.join();
}

bool HandOverWriter::Failed() const {
  const std::lock_guard lock(mutex_);
  return failed_;
}

std::string HandOverWriter::ErrorText() const {
  const std::lock_guard lock(mutex_);
  return error_;
}

std::uint64_t HandOverWriter::Written() const {
  const std::lock_guard lock(mutex_);
  return written_;
}

void HandOverWriter::Run() {
  std::vector<Reading> batch;
  std::string text;
  std::string lines;
  LogLineFormatter formatter(format_);
  for (;;) {
    bool last = false;
    std::uint64_t lineReadings = 0;
    std::chrono::microseconds linesElapsed{0};
    {
      std::unique_lock lock(mutex_);
      wake_.wait_for(lock, kWriterTick, [this] { return finishing_; });
      last = finishing_;
      batch.swap(waiting_);
      lines.swap(waitingLines_);
      lineReadings = std::exchange(waitingLineReadings_, 0);
      linesElapsed = waitingLinesElapsed_;
    }
    text.clear();
    for (const Reading& reading : batch) formatter.Append(reading, text);
    const std::size_t readingLines = text.size();
    text += lines;
    lines.clear();
    const bool ok = text.empty() || sink_.Write(text);
    std::uint64_t written = 0;
    {
      const std::lock_guard lock(mutex_);
      if (ok) {
        written_ += batch.size() + lineReadings;
      } else {
        // A file keeps the whole lines that went in before the refusal, a line each of
        // the batch's readings.
        const std::string_view kept(text.data(), std::min(sink_.KeptOfRefused(), readingLines));
        written_ += static_cast<std::uint64_t>(std::count(kept.begin(), kept.end(), '\n'));
      }
      if (!ok && !failed_) {
        failed_ = true;
        error_ = "cannot write to standard output: " + sink_.ErrorText();
      }
      written = written_;
    }
    if (ok && !batch.empty()) progress_.Update(written, batch.back().elapsed);
    if (ok && lineReadings > 0) progress_.Update(written, linesElapsed);
    batch.clear();
    if (!ok || last) return;
  }
}

}  // namespace lr51::cli
