// Derezarori: the histogram tool of the Lumenrider51-K7 photometer.
#include "Derezarori/CDerezaroriApp.h"
#include "devicelib/system/SystemPlatform.h"

int main(int argc, char** argv) {
  const auto hid = lr51::MakeSystemPlatform();
  return lr51::CDerezaroriApp().Run(argc, argv, *hid);
}
