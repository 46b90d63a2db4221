// The places of Sensorsheet's controls (see ControlPlaces.h).
#include "Sensorsheet/CSensorsheetDlg.h"
#include "e2e/places/ControlPlaces.h"

int main(int argc, char** argv) {
  return lr51::e2e::PrintControlPlaces(
      argc, argv, lr51::ToolId::kSensorsheet, [](lr51::ToolContext& context) {
        return std::unique_ptr<QWidget>(std::make_unique<lr51::CSensorsheetDlg>(context));
      });
}
