#include "python/binding/ReadingRun.h"

#include <algorithm>
#include <new>
#include <utility>

#include "cli/shared/StatsDocument.h"

namespace lr51::script {
namespace {

// A read of N readings maps room for them at once (memory counts only once written); of
// a larger or unlimited one, for this many, and it grows from there.
constexpr std::uint64_t kMostReservedAtOnce = std::uint64_t{1} << 24;

}  // namespace

ReadingRun::ReadingRun(std::shared_ptr<InstrumentSession> session, PreparedRun run,
                       std::size_t chunk, std::size_t backlog, bool figuresOnly)
    : session_(std::move(session)),
      run_(std::move(run)),
      chunk_(figuresOnly ? 0 : chunk),
      backlog_(backlog),
      figuresOnly_(figuresOnly),
      statsDark_(run_.format.dark ? std::optional(cli::StatsDarkOf(*run_.format.dark))
                                  : std::nullopt) {
  try {
    if (!figuresOnly_) current_ = NextColumns(0);
    thread_ = std::thread([this] { Run(); });
  } catch (...) {
    session_->Finish();
    throw;
  }
}

ReadingRun::~ReadingRun() {
  Stop();
  Join();
}

ReadingColumns ReadingRun::NextColumns(std::uint64_t firstIndex) const {
  ReadingColumns columns = ColumnsFor(run_.format, firstIndex);
  std::uint64_t room = chunk_;
  if (chunk_ == 0) {
    const cli::RunLimit& limit = run_.settings.limit;
    room = limit.kind == cli::LimitKind::kSamples ? limit.samples : kMostReservedAtOnce;
  }
  columns.Reserve(static_cast<std::size_t>(std::min(room, kMostReservedAtOnce)));
  return columns;
}

bool ReadingRun::Consume(const cli::Reading& reading) {
  if (figuresOnly_) {
    cli::AddReading(figures_, reading, statsDark_ ? &*statsDark_ : nullptr);
    return true;
  }
  try {
    current_.Append(reading, run_.format);
    if (chunk_ == 0 || current_.Size() < chunk_) return true;
    ReadingColumns next = NextColumns(reading.index + 1);
    std::lock_guard lock(mutex_);
    waiting_ += current_.Size();
    parts_.push_back(std::exchange(current_, std::move(next)));
    changed_.notify_all();
    if (backlog_ != 0 && waiting_ > backlog_) {
      fellBehind_ = true;
      return false;
    }
    return true;
  } catch (const std::bad_alloc&) {
    outOfMemory_ = true;
    return false;
  }
}

void ReadingRun::Run() {
  cli::RunOutcome outcome;
  bool failed = false;
  try {
    outcome = session_->Acquire(run_, [this](const cli::Reading& r) { return Consume(r); });
  } catch (...) {
    // The readings taken so far are handed over all the same.
    failed = true;
  }
  {
    std::lock_guard lock(mutex_);
    outcome_ = outcome;
    failed_ = failed;
    // A read always gets its part, a stream no empty one.
    if (chunk_ == 0 || current_.Size() > 0) {
      waiting_ += current_.Size();
      parts_.push_back(std::move(current_));
    }
    ended_ = true;
  }
  session_->Finish();
  std::lock_guard lock(mutex_);
  finished_ = true;
  changed_.notify_all();
}

ReadingRun::Next ReadingRun::Take(std::chrono::milliseconds wait, ReadingColumns& part) {
  std::unique_lock lock(mutex_);
  changed_.wait_for(lock, wait, [this] { return !parts_.empty() || finished_; });
  if (!parts_.empty()) {
    part = std::move(parts_.front());
    parts_.pop_front();
    waiting_ -= part.Size();
    return Next::kPart;
  }
  return finished_ ? Next::kEnded : Next::kWaiting;
}

void ReadingRun::Stop() {
  // Only while this run is the session's: a later run of the session is not this one's to
  // end.
  std::lock_guard lock(mutex_);
  if (!ended_) session_->Stop();
}

void ReadingRun::Join() {
  if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id()) thread_.join();
}

}  // namespace lr51::script
