#pragma once
// The five programs of the suite, for what the shell keeps per tool: the about box
// template, the program icon (resource 128).

namespace lr51 {

enum class ToolId { kDerezarori, kMonitor, kTallyscribe, kSensorsheet, kGainpick };

}  // namespace lr51
