#include "Tallyscribe/LogWriter.h"

#include <QStringView>
#include <string>
#include <system_error>

#include "Tallyscribe/LogFileNames.h"

namespace lr51 {

LogWriter::LogWriter(CLineFile& file, std::atomic<std::uint64_t>& written)
    : file_(file), written_(written) {
  pending_.reserve(1024);
  try {
    thread_ = std::thread([this] { Run(); });
  } catch (const std::system_error&) {
    // Without a thread of its own every line is written in Add, as it comes.
  }
}

LogWriter::~LogWriter() { Finish(); }

void LogWriter::Add(std::chrono::system_clock::time_point when, std::uint16_t reading) {
  if (!thread_.joinable()) {
    Write({when, reading});
    return;
  }
  bool batchFull = false;
  {
    std::unique_lock lock(mutex_);
    room_.wait(lock, [this] { return pending_.size() < kMaxPending; });
    pending_.push_back({when, reading});
    batchFull = pending_.size() == kHandOverBatch;
  }
  if (batchFull) wake_.notify_one();
}

void LogWriter::Finish() {
  if (!thread_.joinable()) return;
  {
    std::lock_guard lock(mutex_);
    finishing_ = true;
  }
  wake_.notify_one();
  thread_.join();
}

void LogWriter::Run() {
  std::vector<Reading> batch;
  batch.reserve(1024);
  for (;;) {
    {
      std::unique_lock lock(mutex_);
      wake_.wait_for(lock, kHandOverPeriod,
                     [this] { return finishing_ || pending_.size() >= kHandOverBatch; });
      if (pending_.empty()) {
        if (finishing_) return;  // everything is written
        continue;
      }
      batch.swap(pending_);
    }
    room_.notify_one();
    for (const Reading& reading : batch) Write(reading);
    batch.clear();
  }
}

void LogWriter::Write(const Reading& reading) {
  const std::string text = LogLine(reading.when, reading.value);
  line_.assign(text.begin(), text.end());  // 8-bit text: one UTF-16 unit per character
  // A line the system refuses is counted by the file itself; the run goes on.
  if (file_.WriteLine(QStringView(line_.data(), static_cast<qsizetype>(line_.size())))) {
    written_.fetch_add(1, std::memory_order_relaxed);
  }
}

}  // namespace lr51
