#include "Derezarori/CDerezaroriApp.h"

#include <memory>

#include "Derezarori/CMainFrame.h"
#include "shell/ToolStart.h"

namespace lr51 {

int CDerezaroriApp::Run(int& argc, char** argv, HidPlatform& hid) const {
  return RunDocumentTool(argc, argv, ToolId::kDerezarori, hid, [](ToolContext& context) {
    return std::unique_ptr<QMainWindow>(std::make_unique<derezarori::CMainFrame>(context));
  });
}

}  // namespace lr51
