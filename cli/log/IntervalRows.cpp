#include "cli/log/IntervalRows.h"

namespace lr51::cli {

std::string IntervalRows::Header(const LogFormat& format) {
  std::string header = "utc_time,elapsed_s,stage,count,min,max,mean,stddev,saturated";
  if (format.levels) header += ",level";
  if (format.gaps) header += ",gap_s";
  if (format.dark) header += ",dark_record";
  header += ",dropped";
  header += LineEndText(format.lineEnd);
  return header;
}

void IntervalRows::Add(const Reading& reading, std::string& out) {
  const std::int64_t interval = reading.elapsed.count() / every_.count();
  if (interval_ < 0) {
    firstUtc_ = reading.utc - reading.elapsed;
  } else if (interval != interval_) {
    Finish(out);
  }
  interval_ = interval;
  gap_ += reading.gap;
  dropped_ = reading.dropped;
  const int stage = AmplificationStage(reading.code);
  stats_.Add(reading.code, reading.value, format_.DarkOffset(stage));
  ++readingsIn_;
}

void IntervalRows::Finish(std::string& out) {
  if (stats_.Empty()) return;
  rowOfInterval_ = false;
  for (int stage = 0; stage < kStageCount; ++stage) {
    if (stats_.Stage(stage).count > 0) {
      AppendRow(std::to_string(stage), stage, stats_.Stage(stage), out);
    }
  }
  if (stats_.NoStage().count > 0) AppendRow("", -1, stats_.NoStage(), out);
  readingsOut_ += readingsIn_;
  readingsIn_ = 0;
  gap_ = std::chrono::microseconds{0};
  droppedBefore_ = dropped_;
  stats_.Clear();
}

void IntervalRows::AppendRow(const std::string& stage, int stageNumber, const RunningStats& s,
                             std::string& out) {
  const std::chrono::microseconds start = every_ * interval_;
  utc_.Append(firstUtc_ + start, out);
  out += ',';
  AppendSeconds(out, start);
  out += ',';
  out += stage;
  out += ',';
  // Readings without a stage have no dark reading: their figures are as read.
  AppendSpread(out, s, !format_.dark || stageNumber < 0);
  out += ',';
  AppendNumber(out, s.saturated);
  if (format_.levels) {
    out += ',';
    if (stageNumber >= 0) AppendSignificant(out, s.mean / format_.Factor(stageNumber), 6);
  }
  if (format_.gaps) {
    out += ',';
    if (!rowOfInterval_ && gap_.count() > 0) AppendSeconds(out, gap_);
  }
  if (format_.dark) {
    out += ',';
    if (firstRow_) out += format_.dark->name;
  }
  out += ',';
  if (!rowOfInterval_ && dropped_ && droppedBefore_) AppendNumber(out, *dropped_ - *droppedBefore_);
  out += lineEnd_;
  firstRow_ = false;
  rowOfInterval_ = true;
}

}  // namespace lr51::cli
