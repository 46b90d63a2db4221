#pragma once
// A second invocation of a simulated instrument's server (lr51-sim, lr51-hidraw-emu) that
// tells the running one what to do: --unplug, --plug, --set-light, --arrive-foreign.

#include <string>

#include "sim/service/SimOptions.h"

namespace lr51::vbus {

// Sends the control request of `options` (IsControl()) to the server at `socketPath`:
// true when it was carried out.
bool SendControlOf(const SimOptions& options, const std::string& socketPath);

// The signals a server is stopped (SIGINT, SIGTERM) and asked for its counts (SIGUSR1)
// with go to `handler`; a client that goes away (SIGPIPE) ends nothing.
void CatchServerSignals(void (*handler)(int));

}  // namespace lr51::vbus
