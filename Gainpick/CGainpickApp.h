#pragma once
// Gainpick's application: the dialog tools' start-up around CGainpickDlg.

#include "devicelib/HidPlatform.h"

namespace lr51 {

class CGainpickApp {
 public:
  // Runs the dialog modally on `hid` and ends with it; 0 when the program ran.
  int Run(int& argc, char** argv, HidPlatform& hid);
};

}  // namespace lr51
