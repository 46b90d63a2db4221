// Monitor: the live monitor of the Lumenrider51-K7 photometer.
#include "Monitor/CMonitorApp.h"
#include "devicelib/system/SystemPlatform.h"

int main(int argc, char** argv) {
  const auto hid = lr51::MakeSystemPlatform();
  return lr51::CMonitorApp().Run(argc, argv, *hid);
}
