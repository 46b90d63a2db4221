#pragma once
// Records every message box instead of showing it, and returns at once.

#include <QString>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "shell/ToolContext.h"
#include "shell/testing/WaitUntil.h"

namespace lr51 {

struct RecordedBox {
  QWidget* owner = nullptr;
  QString text;
  QString caption;
  MessageIcon icon = MessageIcon::kError;
  std::thread::id thread;  // the thread that asked for the box
};

// Thread-safe: workers and the window thread may show boxes at the same time.
class RecordingMessagePresenter final : public MessagePresenter {
 public:
  void Show(QWidget* owner, const QString& text, const QString& caption, MessageIcon icon) override;

  std::vector<RecordedBox> Boxes() const;
  std::size_t Count() const;
  // The n-th box (0-based); fails the calling test when it was not shown.
  RecordedBox Box(std::size_t n) const;
  void Clear();

  // Waits until at least `count` boxes were shown, at most `timeout`; true if they were.
  // On the window thread it keeps dispatching events meanwhile (the tools' timers and
  // queued calls run), elsewhere it just waits.
  bool WaitForBoxes(std::size_t count, std::chrono::milliseconds timeout = kWaitBound);

 private:
  mutable std::mutex mutex_;
  std::condition_variable shown_;
  std::vector<RecordedBox> boxes_;
};

}  // namespace lr51
