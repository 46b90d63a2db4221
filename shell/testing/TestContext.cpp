#include "shell/testing/TestContext.h"

namespace lr51 {

TestContext::TestContext(HidPlatform& hid, ClockKind clock)
    : context_{hid, messages, files, debug,
               clock == ClockKind::kManual ? static_cast<Clock&>(manualClock)
                                           : static_cast<Clock&>(systemClock)} {}

}  // namespace lr51
