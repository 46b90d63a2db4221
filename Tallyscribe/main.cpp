// Tallyscribe: every reading of the instrument, with its time of day, into a new log file.
#include "Tallyscribe/CTallyscribeApp.h"
#include "devicelib/system/SystemPlatform.h"

int main(int argc, char** argv) {
  const auto platform = lr51::MakeSystemPlatform();
  lr51::CTallyscribeApp app;
  return app.Run(argc, argv, *platform);
}
