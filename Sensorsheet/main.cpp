// Sensorsheet: the instrument's stored identity and configuration as a tree.
#include "Sensorsheet/CSensorsheetApp.h"
#include "devicelib/system/SystemPlatform.h"

int main(int argc, char** argv) {
  const auto platform = lr51::MakeSystemPlatform();
  lr51::CSensorsheetApp app;
  return app.Run(argc, argv, *platform);
}
