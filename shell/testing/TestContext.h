#pragma once
// The context a test hands to a tool's window: recorders and a manual clock around the
// HID platform the test chose (usually the simulated instrument).

#include "shell/SystemClock.h"
#include "shell/ToolContext.h"
#include "shell/testing/ManualClock.h"
#include "shell/testing/RecordingDebugSink.h"
#include "shell/testing/RecordingMessagePresenter.h"
#include "shell/testing/ScriptedFileChooser.h"

namespace lr51 {

class TestContext {
 public:
  enum class ClockKind { kSystem, kManual };

  // The platform is borrowed and must outlive the context. Tools that log the time of
  // day by the system clock run with ClockKind::kSystem; kManual lets the test set it.
  explicit TestContext(HidPlatform& hid, ClockKind clock = ClockKind::kSystem);
  TestContext(const TestContext&) = delete;
  TestContext& operator=(const TestContext&) = delete;

  ToolContext& Context() { return context_; }
  operator ToolContext&() { return context_; }

  RecordingMessagePresenter messages;
  ScriptedFileChooser files;
  RecordingDebugSink debug;
  ManualClock manualClock;
  SystemClock systemClock;

 private:
  ToolContext context_;
};

}  // namespace lr51
