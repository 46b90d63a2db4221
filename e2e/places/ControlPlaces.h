#pragma once
// Where a tool's controls are on the screen: the window is built by the tool's own code
// on the display the tests use, so fonts, style and layout are those of the program
// under test. The end-to-end tests click at these places.

#include <QWidget>
#include <functional>
#include <memory>

#include "shell/ToolContext.h"
#include "shell/ToolId.h"

namespace lr51::e2e {

using WindowFactory = std::function<std::unique_ptr<QWidget>(ToolContext& context)>;

// Shows the window from `factory` on an instrument-free platform and prints, relative to
// its client area's top-left corner, one line per numbered control and toolbar command:
//   window <width> <height>
//   control <id> <x> <y> <width> <height>
//   command <id> <x> <y> <width> <height>
// Only what the user can see is listed. Returns the program's exit code.
int PrintControlPlaces(int argc, char** argv, ToolId tool, const WindowFactory& factory);

}  // namespace lr51::e2e
