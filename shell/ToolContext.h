#pragma once
// What a tool's window gets of the outside world, passed in at construction: main()
// wires the real ones (see SystemContext), tests wire the simulated instrument and
// recorders (shell/testing). No other way leads from a window to the platform.

#include <QString>
#include <chrono>
#include <functional>
#include <optional>
#include <string_view>

#include "devicelib/HidPlatform.h"
#include "shell/lines/MonotonicClock.h"

class QObject;
class QWidget;

namespace lr51 {

enum class MessageIcon { kError, kInformation };

// Message boxes. Show() returns when the user has closed the box; it may be called on a
// worker thread, and then the box is still shown by the window thread and owned by
// `owner`, while the calling thread waits.
class MessagePresenter {
 public:
  virtual ~MessagePresenter() = default;
  virtual void Show(QWidget* owner, const QString& text, const QString& caption,
                    MessageIcon icon) = 0;
};

struct SaveFileRequest {
  QString filter;            // in the platform's own notation, e.g. "CSV (*.csv);;All Files (*)"
  QString defaultExtension;  // without the dot
  QString proposedName;
  bool confirmOverwrite = true;  // false: an existing file is chosen without a question
};

// The save dialog and the folder browser; nullopt when the user cancels.
class FileChooser {
 public:
  virtual ~FileChooser() = default;
  virtual std::optional<QString> SaveFileName(QWidget* owner, const SaveFileRequest& request) = 0;
  virtual std::optional<QString> BrowseFolder(QWidget* owner, const QString& title) = 0;
};

// The debugger output: one line per call, written at once; callable from any thread.
class DebugSink {
 public:
  virtual ~DebugSink() = default;
  virtual void Write(std::string_view line) = 0;
};

// System time (shown and logged as local time), the monotonic clock (SteadyNow) and the
// waits that the monotonic clock decides.
class Clock : public MonotonicClock {
 public:
  virtual std::chrono::system_clock::time_point Now() const = 0;
  // Calls `call` from the event loop of `receiver`'s thread once `delay` has passed by
  // the monotonic clock; never once the receiver is gone. Called on the receiver's thread.
  virtual void CallAfter(QObject* receiver, std::chrono::milliseconds delay,
                         std::function<void()> call) = 0;
};

struct ToolContext {
  HidPlatform& hid;
  MessagePresenter& messages;
  FileChooser& files;
  DebugSink& debug;
  Clock& clock;
};

}  // namespace lr51
