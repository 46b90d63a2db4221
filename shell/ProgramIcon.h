#pragma once
// The program icons (resource 128), each tool its own: the SVG files the desktop gets
// installed, rendered at the sizes the windows show.

#include <QIcon>

#include "shell/ToolId.h"

namespace lr51 {

inline constexpr int kIdrMainFrame = 128;

// The tool's icon in 16, 24, 32 and 48 pixels; distinct for every tool.
QIcon ProgramIcon(ToolId tool);

// Derezarori's please-wait icon (313): an hourglass.
QIcon WaitIcon();

}  // namespace lr51
