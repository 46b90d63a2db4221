#include "shell/ToolId.h"

namespace lr51 {
namespace {

struct Names {
  const char* name;
  const char* desktopFile;
  const char* summary;
};

Names NamesOf(ToolId tool) {
  switch (tool) {
    case ToolId::kMonitor:
      return {"Monitor", "lumenrider51-monitor",
              "The running curve of the raw readings with the actual value, minimum and "
              "maximum."};
    case ToolId::kTallyscribe:
      return {"Tallyscribe", "lumenrider51-tallyscribe",
              "Logs every reading with its time of day into a new file, for a runtime or "
              "until stopped."};
    case ToolId::kSensorsheet:
      return {"Sensorsheet", "lumenrider51-sensorsheet",
              "Shows what the instrument stores about itself as a tree; refreshes when it is "
              "plugged in."};
    case ToolId::kGainpick:
      return {"Gainpick", "lumenrider51-gainpick",
              "Switches the active gain stage and, on request, stores it as the start-up "
              "stage."};
    case ToolId::kDerezarori:
      break;
  }
  return {"Derezarori", "lumenrider51-derezarori",
          "Counts how often each raw value occurs during a run; list, curve and CSV export."};
}

}  // namespace

const char* ToolName(ToolId tool) { return NamesOf(tool).name; }
const char* DesktopFileName(ToolId tool) { return NamesOf(tool).desktopFile; }
const char* ToolSummary(ToolId tool) { return NamesOf(tool).summary; }

}  // namespace lr51
