#include "shell/SystemContext.h"

namespace lr51 {

SystemContext::SystemContext(HidPlatform& hid) : context_{hid, messages_, files_, debug_, clock_} {}

}  // namespace lr51
