#include "shell/ToolStart.h"

#include <QApplication>
#include <QDialog>
#include <QMainWindow>
#include <QMessageBox>
#include <QStyleFactory>

#include <cstdio>
#include <optional>

#include "shell/CommandLineAnswer.h"
#include "shell/ProgramIcon.h"
#include "shell/SystemContext.h"

namespace lr51 {
namespace {

// The OLE libraries the document tools initialise do not exist here; nothing can fail,
// and the step keeps its place in the order (string 100 would be its message).
bool InitializeOle() { return true; }

// --help and --version, answered before the application object is made.
std::optional<int> AnswerCommandLine(int argc, char** argv, ToolId tool) {
  QStringList arguments;
  for (int i = 0; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
  const auto text = CommandLineAnswer(arguments, tool);
  if (!text) return std::nullopt;
  std::fputs(text->c_str(), stdout);
  return std::fflush(stdout) == 0 ? 0 : 1;
}

}  // namespace

void PrepareApplication(ToolId tool) {
  // The visual style: Fusion looks the same on every desktop, as the system's own style does.
  if (QStyle* style = QStyleFactory::create(QStringLiteral("Fusion")))
    QApplication::setStyle(style);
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
  if (const auto answer = AnswerCommandLine(argc, argv, tool)) return *answer;
  // The common controls and the hosting of controls need no registration with Qt, and its
  // dialogs need no shell manager: the application object is the first step here.
  QApplication app(argc, argv);
  PrepareApplication(tool);
  SystemContext system(hid);
  if (std::unique_ptr<QDialog> dialog = factory(system.Context())) {
    dialog->exec();  // its result is not examined
  }
  return 0;
}

int RunDocumentTool(int& argc, char** argv, ToolId tool, HidPlatform& hid,
                    const FrameFactory& factory) {
  if (const auto answer = AnswerCommandLine(argc, argv, tool)) return *answer;
  QApplication app(argc, argv);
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
