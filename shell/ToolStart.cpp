#include "shell/ToolStart.h"

#include <QApplication>
#include <QDialog>
#include <QMainWindow>
#include <QMessageBox>

#include <algorithm>
#include <cstdio>
#include <string>
#include <variant>
#include <vector>

#include "shell/CommandLineAnswer.h"
#include "shell/PlatformStart.h"
#include "shell/ProgramIcon.h"
#include "shell/SystemContext.h"

namespace lr51 {
namespace {

// The OLE libraries the document tools initialise do not exist here; nothing can fail,
// and the step keeps its place in the order (string 100 would be its message).
bool InitializeOle() { return true; }

// The command line answered (help, version, a refusal), or the application object made.
// Both before anything that needs a display.
std::variant<int, std::unique_ptr<QApplication>> StartApplication(int& argc, char** argv,
                                                                  ToolId tool) {
  const std::string program = ProgramName(argc > 0 ? argv[0] : nullptr, tool);
  const std::vector<std::string> arguments(argv + std::min(argc, 1), argv + argc);
  if (const auto answer = AnswerCommandLine(arguments, program, tool)) {
    std::FILE* out = answer->status == 0 ? stdout : stderr;
    std::fputs(answer->text.c_str(), out);
    return std::fflush(out) == 0 ? answer->status : 1;
  }
  return MakeApplication(argc, argv, program);
}

}  // namespace

void PrepareApplication(ToolId tool) {
  QCoreApplication::setOrganizationName(QString::fromUtf8(kRegistryKey));
  // Docks and task switchers match a window to its menu entry and icon: on X11 by the
  // window class (the application name; StartupWMClass of the entry), on Wayland by the
  // desktop file name.
  QCoreApplication::setApplicationName(QString::fromUtf8(ToolName(tool)));
  QGuiApplication::setDesktopFileName(QString::fromUtf8(DesktopFileName(tool)));
  QApplication::setWindowIcon(ProgramIcon(tool));
}

int RunDialogTool(int& argc, char** argv, ToolId tool, HidPlatform& hid,
                  const DialogFactory& factory) {
  // The common controls and the hosting of controls need no registration with Qt, and its
  // dialogs need no shell manager: the application object is the first step here.
  auto started = StartApplication(argc, argv, tool);
  if (const int* status = std::get_if<int>(&started)) return *status;
  PrepareApplication(tool);
  SystemContext system(hid);
  if (std::unique_ptr<QDialog> dialog = factory(system.Context())) {
    dialog->exec();  // its result is not examined
  }
  return 0;
}

int RunDocumentTool(int& argc, char** argv, ToolId tool, HidPlatform& hid,
                    const FrameFactory& factory) {
  auto started = StartApplication(argc, argv, tool);
  if (const int* status = std::get_if<int>(&started)) return *status;
  if (!InitializeOle()) {
    QMessageBox::critical(nullptr, QString(), QString::fromUtf8(kOleInitFailed));
    return 1;
  }
  PrepareApplication(tool);
  SystemContext system(hid);
  std::unique_ptr<QMainWindow> frame = factory(system.Context());
  if (!frame) return 1;
  frame->show();
  const int result = QApplication::exec();
  frame.reset();  // the view lets the instrument go before the context does
  return result;
}

}  // namespace lr51
