#include "shell/PlatformStart.h"

#include <unistd.h>

#include <QPointer>
#include <QStyle>
#include <QStyleFactory>
#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace lr51 {
namespace {

// What the message handler needs while the application object is made; Qt's handler is
// a plain function.
struct Start {
  std::mutex mutex;
  std::string program;
  QtMessageHandler previous = nullptr;
  struct Held {
    QtMsgType type;
    std::string category, file, function;
    int line;
    QString text;
  };
  std::vector<Held> held;
};
Start gStart;

void Hold(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  std::lock_guard lock(gStart.mutex);
  if (type == QtFatalMsg) {
    // Qt aborts once this returns: the platform did not start.
    std::vector<std::string> warnings;
    for (const Start::Held& h : gStart.held) {
      if (h.type == QtWarningMsg || h.type == QtCriticalMsg)
        warnings.push_back(h.text.toStdString());
    }
    const std::string line = NoWindowLine(gStart.program, warnings, std::getenv("DISPLAY"),
                                          std::getenv("WAYLAND_DISPLAY"));
    std::fputs(line.c_str(), stderr);
    std::fflush(stderr);
    std::_Exit(1);
  }
  gStart.held.push_back({type, context.category ? context.category : "",
                         context.file ? context.file : "", context.function ? context.function : "",
                         context.line, text});
}

}  // namespace

std::string NoWindowLine(const std::string& program, const std::vector<std::string>& qtWarnings,
                         const char* display, const char* waylandDisplay) {
  const auto unset = [](const char* value) { return value == nullptr || *value == '\0'; };
  std::string reason;
  if (unset(display) && unset(waylandDisplay)) {
    reason = "no display (neither DISPLAY nor WAYLAND_DISPLAY is set)";
  } else if (!qtWarnings.empty()) {
    reason = qtWarnings.front();
    while (!reason.empty() && (reason.back() == '\n' || reason.back() == ' ')) reason.pop_back();
    if (const std::size_t end = reason.find('\n'); end != std::string::npos) reason.erase(end);
  } else {
    reason = "Qt could not start a platform";
  }
  return program + ": cannot open the window: " + reason + "\n";
}

std::unique_ptr<QApplication> MakeApplication(int& argc, char** argv, const std::string& program) {
  // Before the application object, so that the style a user names (-style,
  // QT_STYLE_OVERRIDE) still replaces it when the object is made: Fusion looks the same on
  // every desktop, as the system's own style does, and takes the desktop's palette.
  QPointer<QStyle> fusion = QStyleFactory::create(QStringLiteral("Fusion"));
  if (fusion) QApplication::setStyle(fusion);
  {
    std::lock_guard lock(gStart.mutex);
    gStart.program = program;
    gStart.held.clear();
    gStart.previous = qInstallMessageHandler(Hold);
  }
  auto app = std::make_unique<QApplication>(argc, argv);
  // Set before there was an application to own it, a Fusion that the user's style
  // replaced is nobody's.
  if (fusion && QApplication::style() != fusion) delete fusion;
  std::vector<Start::Held> held;
  QtMessageHandler previous = nullptr;
  {
    std::lock_guard lock(gStart.mutex);
    previous = gStart.previous;
    held.swap(gStart.held);
  }
  qInstallMessageHandler(previous);
  for (const Start::Held& h : held) {
    const QMessageLogContext context(h.file.empty() ? nullptr : h.file.c_str(), h.line,
                                     h.function.empty() ? nullptr : h.function.c_str(),
                                     h.category.empty() ? nullptr : h.category.c_str());
    if (previous != nullptr) {
      previous(h.type, context, h.text);
    } else {
      qt_message_output(h.type, context, h.text);
    }
  }
  return app;
}

}  // namespace lr51
