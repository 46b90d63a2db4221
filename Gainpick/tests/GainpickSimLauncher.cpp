// Gainpick on an in-process simulated instrument, for looking at the window (and for
// screenshots). Not a test; never installed.
#include <QDialog>

#include "Gainpick/CGainpickDlg.h"
#include "shell/ToolStart.h"
#include "sim/SimPlatform.h"

int main(int argc, char** argv) {
  lr51::SimPlatform sim;
  sim.AddInstrument().SetPacing(lr51::SimPacing::kFreeRunning);
  return lr51::RunDialogTool(argc, argv, lr51::ToolId::kGainpick, sim,
                             [](lr51::ToolContext& context) -> std::unique_ptr<QDialog> {
                               return std::make_unique<lr51::CGainpickDlg>(context);
                             });
}
