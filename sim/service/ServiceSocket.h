#pragma once
// Where the bus service listens: a socket that a burst of clients can connect to at once.

#include <string>

namespace lr51::vbus {

// A non-blocking listening socket at `path` (mode 0600), put in place only once it
// listens; -1 with the reason in `error`.
int ListenOn(const std::string& path, std::string& error);

}  // namespace lr51::vbus
