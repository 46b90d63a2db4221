// The places of Derezarori's controls and toolbar commands (see ControlPlaces.h).
#include "Derezarori/CMainFrame.h"
#include "e2e/places/ControlPlaces.h"

int main(int argc, char** argv) {
  return lr51::e2e::PrintControlPlaces(
      argc, argv, lr51::ToolId::kDerezarori, [](lr51::ToolContext& context) {
        return std::unique_ptr<QWidget>(std::make_unique<lr51::derezarori::CMainFrame>(context));
      });
}
