// The places of Gainpick's controls (see ControlPlaces.h).
#include "Gainpick/CGainpickDlg.h"
#include "e2e/places/ControlPlaces.h"

int main(int argc, char** argv) {
  return lr51::e2e::PrintControlPlaces(
      argc, argv, lr51::ToolId::kGainpick, [](lr51::ToolContext& context) {
        return std::unique_ptr<QWidget>(std::make_unique<lr51::CGainpickDlg>(context));
      });
}
