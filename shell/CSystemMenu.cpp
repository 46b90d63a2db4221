#include "shell/CSystemMenu.h"

#include <QAction>
#include <QMenu>
#include <QWidget>

#include "shell/CAboutDlg.h"

namespace lr51 {

bool IsAboutCommand(int id) { return (id & 0xFFF0) == kIdmAboutBox; }

CSystemMenu::CSystemMenu(QWidget* window, Handler onSysCommand)
    : QObject(window),
      window(window),
      menu(new QMenu(window)),
      onSysCommand(std::move(onSysCommand)) {
  menu->setSeparatorsCollapsible(false);
  window->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(window, &QWidget::customContextMenuRequested, menu,
          [this](const QPoint& at) { menu->popup(this->window->mapToGlobal(at)); });
  connect(menu, &QMenu::triggered, this, [this](QAction* action) {
    // Queued: the about box opens after the menu has closed, not inside its handler.
    const int id = action->data().toInt();
    QMetaObject::invokeMethod(
        this, [this, id] { SendCommand(id); }, Qt::QueuedConnection);
  });
}

void CSystemMenu::AppendSeparator() { menu->addSeparator(); }

QAction* CSystemMenu::AppendItem(int id, const QString& text) {
  QAction* action = menu->addAction(text);
  action->setData(id);
  action->setObjectName(QString::number(id));
  return action;
}

void CSystemMenu::SendCommand(int id) {
  if (onSysCommand) onSysCommand(id);
}

bool AppendAboutEntry(CSystemMenu& menu, const QString& text) {
  if (text.isEmpty()) return false;
  menu.AppendSeparator();
  menu.AppendItem(kIdmAboutBox, text);
  return true;
}

void DefaultSysCommand(QWidget* window, int id) {
  if (!window) return;
  switch (id & 0xFFF0) {
    case kScMinimize:
      window->showMinimized();
      break;
    case kScMaximize:
      window->showMaximized();
      break;
    case kScRestore:
      window->showNormal();
      break;
    case kScClose:
      window->close();
      break;
    default:
      break;
  }
}

void OnSysCommand(QWidget* window, ToolId tool, int id) {
  if (IsAboutCommand(id)) {
    CAboutDlg about(tool, window);
    about.exec();
    return;
  }
  DefaultSysCommand(window, id);
}

}  // namespace lr51
