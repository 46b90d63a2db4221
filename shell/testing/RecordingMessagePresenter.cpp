#include "shell/testing/RecordingMessagePresenter.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QThread>

namespace lr51 {

void RecordingMessagePresenter::Show(QWidget* owner, const QString& text, const QString& caption,
                                     MessageIcon icon) {
  std::function<void()> act;
  {
    const std::lock_guard lock(mutex_);
    boxes_.push_back({owner, text, caption, icon, std::this_thread::get_id()});
    act.swap(whileShown_);
  }
  shown_.notify_all();
  if (act) act();
}

void RecordingMessagePresenter::WhileNextBoxShown(std::function<void()> act) {
  const std::lock_guard lock(mutex_);
  whileShown_ = std::move(act);
}

std::vector<RecordedBox> RecordingMessagePresenter::Boxes() const {
  const std::lock_guard lock(mutex_);
  return boxes_;
}

std::size_t RecordingMessagePresenter::Count() const {
  const std::lock_guard lock(mutex_);
  return boxes_.size();
}

RecordedBox RecordingMessagePresenter::Box(std::size_t n) const {
  const std::lock_guard lock(mutex_);
  if (n >= boxes_.size()) {
    ADD_FAILURE() << "message box " << n << " was not shown (" << boxes_.size() << " were)";
    return {};
  }
  return boxes_[n];
}

void RecordingMessagePresenter::Clear() {
  const std::lock_guard lock(mutex_);
  boxes_.clear();
}

bool RecordingMessagePresenter::WaitForBoxes(std::size_t count, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  const QCoreApplication* app = QCoreApplication::instance();
  const bool windowThread = app && QThread::currentThread() == app->thread();
  std::unique_lock lock(mutex_);
  while (boxes_.size() < count) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    if (windowThread) {
      lock.unlock();
      QCoreApplication::processEvents(QEventLoop::AllEvents);
      lock.lock();
      shown_.wait_for(lock, std::chrono::milliseconds(5));
    } else {
      shown_.wait_until(lock, deadline);
    }
  }
  return true;
}

}  // namespace lr51
