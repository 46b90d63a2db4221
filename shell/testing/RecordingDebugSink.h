#pragma once
// Keeps every debugger line; thread-safe.

#include <mutex>
#include <string>
#include <vector>

#include "shell/ToolContext.h"

namespace lr51 {

class RecordingDebugSink final : public DebugSink {
 public:
  void Write(std::string_view line) override;
  std::vector<std::string> Lines() const;  // each as written, with its line feed
  std::string Text() const;                // all lines joined
  bool Contains(std::string_view line) const;
  void Clear();

 private:
  mutable std::mutex mutex_;
  std::vector<std::string> lines_;
};

}  // namespace lr51
