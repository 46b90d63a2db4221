// The places of Tallyscribe's controls (see ControlPlaces.h).
#include "Tallyscribe/CTallyscribeDlg.h"
#include "e2e/places/ControlPlaces.h"

int main(int argc, char** argv) {
  return lr51::e2e::PrintControlPlaces(
      argc, argv, lr51::ToolId::kTallyscribe, [](lr51::ToolContext& context) {
        return std::unique_ptr<QWidget>(std::make_unique<lr51::CTallyscribeDlg>(context));
      });
}
