#pragma once
// The system menu of the dialog tools. The window manager owns the real system menu
// here, so the tool's entries are offered as the dialog's context menu, and every
// command chosen in it goes through one system-command handler, as on the system menu.

#include <QObject>
#include <functional>

#include "shell/ToolId.h"

class QAction;
class QMenu;
class QWidget;

namespace lr51 {

inline constexpr int kIdmAboutBox = 0x0010;  // command 16

// Standard system commands that a handler passes on to DefaultSysCommand.
inline constexpr int kScMinimize = 0xF020;
inline constexpr int kScMaximize = 0xF030;
inline constexpr int kScClose = 0xF060;
inline constexpr int kScRestore = 0xF120;

// True for the ids 16..31 (id & 0xFFF0 == 16): all of them open the about box.
bool IsAboutCommand(int id);

class CSystemMenu final : public QObject {
  Q_OBJECT
 public:
  using Handler = std::function<void(int id)>;

  // Becomes the context menu of `window` (right click on the window's own area; controls
  // with a menu of their own keep theirs) and sends every chosen item to `onSysCommand`.
  CSystemMenu(QWidget* window, Handler onSysCommand);

  void AppendSeparator();
  QAction* AppendItem(int id, const QString& text);  // the action carries its id as data

  // A command as if chosen in the menu.
  void SendCommand(int id);

  QMenu* Menu() const { return menu; }

 private:
  QWidget* window;
  QMenu* menu;
  Handler onSysCommand;
};

// The About entry of Tallyscribe and Gainpick: when `text` (their string 101, e.g.
// "&Informationen zu Tallyscribe...") is not empty, a separator and then item 16 with
// that text. False when nothing was added.
bool AppendAboutEntry(CSystemMenu& menu, const QString& text);

// The default handling of a system command: minimize, maximize, restore and close act
// on `window`; every other id does nothing.
void DefaultSysCommand(QWidget* window, int id);

// The dialog tools' system-command handler: the about ids open the tool's about box
// modally over `window` (returning when it is closed); every other id goes to
// DefaultSysCommand.
void OnSysCommand(QWidget* window, ToolId tool, int id);

}  // namespace lr51
