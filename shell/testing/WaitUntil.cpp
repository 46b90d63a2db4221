#include "shell/testing/WaitUntil.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <climits>
#include <thread>

namespace lr51 {
namespace {

constexpr std::chrono::milliseconds kPollPeriod{1};

const QEvent::Type kBarrierEvent = static_cast<QEvent::Type>(QEvent::registerEventType());

// Receives the one event that DispatchPosted posts last.
class CBarrier final : public QObject {
 public:
  bool reached = false;

 protected:
  bool event(QEvent* e) override {
    if (e->type() != kBarrierEvent) return QObject::event(e);
    reached = true;
    return true;
  }
};

}  // namespace

bool WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  // A condition that holds already is taken as it is: dispatching first could change it.
  while (!condition()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    // Outside an event loop a deleteLater() is carried out only when asked for.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    if (condition()) return true;
    // Workers change conditions without an event: look again soon.
    std::this_thread::sleep_for(kPollPeriod);
  }
  return true;
}

std::string Describe(const QString& text) { return '"' + text.toStdString() + '"'; }

std::string Describe(const QSize& size) {
  return std::to_string(size.width()) + "x" + std::to_string(size.height());
}

std::string Describe(const std::vector<QString>& texts) {
  std::string list = "{";
  for (const QString& text : texts) list += (list.size() > 1 ? ", " : "") + Describe(text);
  return list + "}";
}

bool DispatchPosted(std::chrono::milliseconds timeout) {
  CBarrier barrier;
  // The lowest priority: events of every priority posted before it are delivered first.
  QCoreApplication::postEvent(&barrier, new QEvent(kBarrierEvent), INT_MIN);
  return WaitUntil([&barrier] { return barrier.reached; }, timeout);
}

}  // namespace lr51
