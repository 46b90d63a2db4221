#include "Sensorsheet/CSensorsheetApp.h"

#include "Sensorsheet/CSensorsheetDlg.h"
#include "shell/ToolStart.h"

namespace lr51 {

int CSensorsheetApp::Run(int& argc, char** argv, HidPlatform& hid) {
  return RunDialogTool(argc, argv, ToolId::kSensorsheet, hid,
                       [](ToolContext& context) -> std::unique_ptr<QDialog> {
                         return std::make_unique<CSensorsheetDlg>(context);
                       });
}

}  // namespace lr51
