#pragma once
// Where the bus service listens: a folder private to the user, and in it a socket that a
// burst of clients can connect to at once.

#include <string>

namespace lr51::vbus {

// Makes the folder (mode 0700), or checks the one that is there: refused when it is no
// folder, another user owns it or others may enter it. False with the reason in `error`.
bool MakePrivateFolder(const std::string& folder, std::string& error);

// A non-blocking listening socket at `path` (mode 0600), put in place only once it
// listens; -1 with the reason in `error`.
int ListenOn(const std::string& path, std::string& error);

}  // namespace lr51::vbus
