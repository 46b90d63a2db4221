#include "e2e/places/ControlPlaces.h"

#include <QAction>
#include <QApplication>
#include <QTest>
#include <QToolBar>
#include <cstdio>

#include "shell/PlatformStart.h"
#include "shell/SystemContext.h"
#include "shell/ToolStart.h"
#include "sim/SimPlatform.h"

namespace lr51::e2e {
namespace {

// Controls and commands are named by their numbers; anything else has no place here.
bool Numbered(const QObject& object, int& id) {
  bool ok = false;
  id = object.objectName().toInt(&ok);
  return ok && id > 0;
}

void PrintPlace(const char* kind, int id, const QWidget& window, const QWidget& widget) {
  const QPoint at = widget.mapTo(&window, QPoint(0, 0));
  std::printf("%s %d %d %d %d %d\n", kind, id, at.x(), at.y(), widget.width(), widget.height());
}

}  // namespace

int PrintControlPlaces(int argc, char** argv, ToolId tool, const WindowFactory& factory) {
  // The style and platform as the tool has them.
  const auto app = MakeApplication(argc, argv, ToolName(tool));
  PrepareApplication(tool);
  SimPlatform hid;  // no instrument: nothing in the window may depend on one
  SystemContext system(hid);
  std::unique_ptr<QWidget> window = factory(system.Context());
  window->show();
  if (!QTest::qWaitForWindowExposed(window.get())) {
    std::fprintf(stderr, "places: the window was never shown\n");
    return 1;
  }
  QApplication::processEvents();

  std::printf("window %d %d\n", window->width(), window->height());
  int id = 0;
  for (const QWidget* widget : window->findChildren<QWidget*>()) {
    if (Numbered(*widget, id) && widget->isVisibleTo(window.get()) &&
        widget->window() == window.get()) {
      PrintPlace("control", id, *window, *widget);
    }
  }
  for (const QToolBar* bar : window->findChildren<QToolBar*>()) {
    for (QAction* action : bar->actions()) {
      const QWidget* button = bar->widgetForAction(action);
      if (button != nullptr && Numbered(*action, id) && button->isVisibleTo(window.get())) {
        PrintPlace("command", id, *window, *button);
      }
    }
  }
  std::fflush(stdout);
  return 0;
}

}  // namespace lr51::e2e
