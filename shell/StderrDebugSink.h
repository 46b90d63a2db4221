#pragma once
// The debugger output on this platform: standard error.

#include "shell/ToolContext.h"

namespace lr51 {

// Each line (with its own line feed, as the caller formed it) goes to file descriptor 2
// in one write, so lines from several threads never interleave inside a line.
class StderrDebugSink final : public DebugSink {
 public:
  void Write(std::string_view line) override;
};

}  // namespace lr51
