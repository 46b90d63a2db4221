#pragma once
// The suite's folder in the user's runtime folder: the virtual bus's socket and the
// instruments' lock files live there, so every program of one user meets the others in
// it and no other user can take part.

#include <string>

namespace lr51 {

// $XDG_RUNTIME_DIR/lumenrider51, or /tmp/lumenrider51-<uid> where the session has no
// runtime folder (or names one that is not an absolute path).
std::string RuntimeFolder();

// Makes `folder` with mode 0700 when it is missing, and accepts it only when it is a
// folder (not a link to one) owned by this user that nobody else may enter, in a folder
// that nobody else may move it out of: one of this user's or root's that others may not
// write to, or that is sticky (as /tmp is). False with the reason in `error` when it
// cannot be made or is not private; nothing is made in a folder that is not fit.
bool MakePrivateFolder(const std::string& folder, std::string& error);

// The same check of a folder that is there, making nothing: false with the reason, which
// names the owner or the mode that make it unfit, in `error`.
bool CheckPrivateFolder(const std::string& folder, std::string& error);

// Only the folder that holds `folder` (which need not be there yet): false with the
// reason in `error` when others could move `folder` away in it.
bool CheckHoldingFolder(const std::string& folder, std::string& error);

}  // namespace lr51
