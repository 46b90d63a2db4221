#pragma once
// The application object of a tool, made so that a failure of Qt's platform (no display)
// ends the program with one line and status 1 instead of Qt's lines and an abort (134),
// with Fusion as the style unless the user chose another (-style, QT_STYLE_OVERRIDE).

#include <QApplication>
#include <memory>
#include <string>
#include <vector>

namespace lr51 {

// The line a tool ends with when Qt could not start its platform: what Qt warned of
// first (its own words, "could not connect to display :5"), or that there is no display
// when neither DISPLAY nor WAYLAND_DISPLAY is set. `display` and `waylandDisplay` are
// the variables' values, null when unset.
std::string NoWindowLine(const std::string& program, const std::vector<std::string>& qtWarnings,
                         const char* display, const char* waylandDisplay);

// The QApplication of `argc`/`argv` (Qt takes its own options out of them). Where Qt's
// platform cannot start, prints NoWindowLine on standard error and ends the process with
// status 1. Qt's messages of the start are passed on once it has started.
std::unique_ptr<QApplication> MakeApplication(int& argc, char** argv, const std::string& program);

}  // namespace lr51
