// Sensorsheet on an in-process simulated instrument, for looking at the window (and for
// screenshots): the instrument is plugged in half a second after the window opens, so the
// tree fills through the arrival path about a second later. Not a test; never installed.
#include <QDialog>
#include <QTimer>

#include "Sensorsheet/CSensorsheetDlg.h"
#include "shell/ToolStart.h"
#include "sim/SimPlatform.h"

int main(int argc, char** argv) {
  lr51::SimPlatform sim;
  lr51::SimInstrument& instrument = sim.AddInstrument();
  instrument.SetPacing(lr51::SimPacing::kFreeRunning);
  sim.Unplug(instrument);
  return lr51::RunDialogTool(argc, argv, lr51::ToolId::kSensorsheet, sim,
                             [&](lr51::ToolContext& context) -> std::unique_ptr<QDialog> {
                               auto dialog = std::make_unique<lr51::CSensorsheetDlg>(context);
                               QTimer::singleShot(500, dialog.get(), [&] { sim.Plug(instrument); });
                               return dialog;
                             });
}
