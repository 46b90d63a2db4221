#include "shell/testing/RecordingDebugSink.h"

#include <algorithm>

namespace lr51 {

void RecordingDebugSink::Write(std::string_view line) {
  const std::lock_guard lock(mutex_);
  lines_.emplace_back(line);
}

std::vector<std::string> RecordingDebugSink::Lines() const {
  const std::lock_guard lock(mutex_);
  return lines_;
}

std::string RecordingDebugSink::Text() const {
  const std::lock_guard lock(mutex_);
  std::string all;
  for (const std::string& line : lines_) all += line;
  return all;
}

bool RecordingDebugSink::Contains(std::string_view line) const {
  const std::lock_guard lock(mutex_);
  return std::find(lines_.begin(), lines_.end(), line) != lines_.end();
}

void RecordingDebugSink::Clear() {
  const std::lock_guard lock(mutex_);
  lines_.clear();
}

}  // namespace lr51
