#include "Gainpick/CGainpickApp.h"

#include "Gainpick/CGainpickDlg.h"
#include "shell/ToolStart.h"

namespace lr51 {

int CGainpickApp::Run(int& argc, char** argv, HidPlatform& hid) {
  return RunDialogTool(argc, argv, ToolId::kGainpick, hid,
                       [](ToolContext& context) -> std::unique_ptr<QDialog> {
                         return std::make_unique<CGainpickDlg>(context);
                       });
}

}  // namespace lr51
