#include "shell/CDynamicLayout.h"

#include <QEvent>
#include <QWidget>
#include <cmath>

namespace lr51 {
namespace {

int Share(int delta, int percent) {
  return static_cast<int>(std::lround(static_cast<double>(delta) * percent / 100.0));
}

}  // namespace

QRect DynamicRect(const QRect& initial, QSize delta, const DynamicSettings& s) {
  return QRect(initial.x() + Share(delta.width(), s.moveX),
               initial.y() + Share(delta.height(), s.moveY),
               initial.width() + Share(delta.width(), s.growX),
               initial.height() + Share(delta.height(), s.growY));
}

CDynamicLayout::CDynamicLayout(QWidget* window) : QObject(window), window(window) {}

void CDynamicLayout::Add(QWidget* control, const DynamicSettings& settings) {
  items.push_back({control, settings, control->geometry()});
}

void CDynamicLayout::Start() {
  initialSize = window->size();
  for (Item& item : items) {
    if (item.control) item.initial = item.control->geometry();
  }
  window->setMinimumSize(initialSize);
  if (!started) window->installEventFilter(this);
  started = true;
}

bool CDynamicLayout::eventFilter(QObject* watched, QEvent* event) {
  if (watched == window && event->type() == QEvent::Resize) Apply();
  return QObject::eventFilter(watched, event);
}

void CDynamicLayout::Apply() {
  const QSize delta = window->size() - initialSize;
  for (const Item& item : items) {
    if (item.control) item.control->setGeometry(DynamicRect(item.initial, delta, item.settings));
  }
}

}  // namespace lr51
