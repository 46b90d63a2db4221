#include "Tallyscribe/CTallyscribeApp.h"

#include "Tallyscribe/CTallyscribeDlg.h"
#include "shell/ToolStart.h"

namespace lr51 {

int CTallyscribeApp::Run(int& argc, char** argv, HidPlatform& hid) {
  return RunDialogTool(argc, argv, ToolId::kTallyscribe, hid,
                       [](ToolContext& context) -> std::unique_ptr<QDialog> {
                         return std::make_unique<CTallyscribeDlg>(context);
                       });
}

}  // namespace lr51
