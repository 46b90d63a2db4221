#pragma once
// The five programs of the suite, for what the shell keeps per tool: the about box
// template, the program icon (resource 128), the names the desktop knows it by.

namespace lr51 {

enum class ToolId { kDerezarori, kMonitor, kTallyscribe, kSensorsheet, kGainpick };

// The program's name, "Monitor": its file, its window class and its application name.
const char* ToolName(ToolId tool);
// "lumenrider51-monitor": its desktop entry (without ".desktop") and its icon.
const char* DesktopFileName(ToolId tool);
// What it does, in one line, for --help.
const char* ToolSummary(ToolId tool);

}  // namespace lr51
