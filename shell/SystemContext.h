#pragma once
// What main() hands to a tool's window: the real message boxes, file dialogs, debugger
// output and clock, with the HID platform the program uses.

#include "shell/CFileChooser.h"
#include "shell/CMessagePresenter.h"
#include "shell/StderrDebugSink.h"
#include "shell/SystemClock.h"
#include "shell/ToolContext.h"

namespace lr51 {

// Construct after the QApplication (the message presenter lives on its thread) and keep
// it until the tool's window is gone. The platform is borrowed and must outlive it.
class SystemContext {
 public:
  explicit SystemContext(HidPlatform& hid);
  SystemContext(const SystemContext&) = delete;
  SystemContext& operator=(const SystemContext&) = delete;

  ToolContext& Context() { return context_; }

 private:
  CMessagePresenter messages_;
  CFileChooser files_;
  StderrDebugSink debug_;
  SystemClock clock_;
  ToolContext context_;
};

}  // namespace lr51
