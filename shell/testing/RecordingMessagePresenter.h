#pragma once
// Records every message box instead of showing it, and returns at once.

#include <QString>
#include <chrono>
#include <condition_variable>
#include <functional>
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
  // Records the box; the box is gone again when Show returns, after the action of
  // WhileNextBoxShown if one is set.
  void Show(QWidget* owner, const QString& text, const QString& caption, MessageIcon icon) override;

  // A real box dispatches the window's events while it is up, so the user's clicks and
  // the window's timers reach the window inside the handler that shows it. `act` runs
  // once, inside the Show of the next box, on the thread that shows it.
  void WhileNextBoxShown(std::function<void()> act);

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
  std::function<void()> whileShown_;
};

}  // namespace lr51
