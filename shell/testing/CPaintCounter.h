#pragma once
// Counts the paint events of the widget it is installed on as an event filter
// (`widget.installEventFilter(&counter)`), letting each through. Header only: the chart's
// tests and the benchmarks use it too.

#include <QEvent>
#include <QObject>

namespace lr51::testing {

class CPaintCounter final : public QObject {
 public:
  int paints = 0;
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::Paint) ++paints;
    return false;
  }
};

}  // namespace lr51::testing
