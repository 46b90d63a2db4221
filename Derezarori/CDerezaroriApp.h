#pragma once
// Derezarori's application: the document tools' start-up with the frame, view and
// document of resource 128.

#include "devicelib/HidPlatform.h"

namespace lr51 {

class CDerezaroriApp {
 public:
  // The whole program: start-up, the main frame shown, the event loop until it closes.
  int Run(int& argc, char** argv, HidPlatform& hid) const;
};

}  // namespace lr51
