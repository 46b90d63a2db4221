#include "Monitor/CMonitorApp.h"

#include <memory>

#include "Monitor/CMainFrame.h"
#include "shell/ToolStart.h"

namespace lr51 {

int CMonitorApp::Run(int& argc, char** argv, HidPlatform& hid) const {
  return RunDocumentTool(argc, argv, ToolId::kMonitor, hid, [](ToolContext& context) {
    return std::unique_ptr<QMainWindow>(std::make_unique<CMainFrame>(context));
  });
}

}  // namespace lr51
