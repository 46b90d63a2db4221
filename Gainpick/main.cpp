// Gainpick: switches the instrument's amplification stage, and stores it on request.
#include "Gainpick/CGainpickApp.h"
#include "devicelib/system/SystemPlatform.h"

int main(int argc, char** argv) {
  const auto platform = lr51::MakeSystemPlatform();
  lr51::CGainpickApp app;
  return app.Run(argc, argv, *platform);
}
