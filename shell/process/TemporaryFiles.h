#pragma once
// Files made under a temporary name (".lr51-XXXXXX" beside the file they become), which
// must not stay behind however the program ends. The owner removes its file or gives it
// its name on the way out; a program ended by a signal (StopSignals) removes every file
// still registered here before it exits.

#include <string>

namespace lr51 {

// Makes a new file from `pattern` (a path ending in XXXXXX, completed in place, as
// mkostemp does) and registers it, in one step: no signal can end the program between
// the two. The open file (O_RDWR | O_CLOEXEC | `flags`), or -1 with errno set.
int MakeTemporaryFile(std::string& pattern, int flags = 0);

// The file at `path` is no longer this program's to remove: it has been removed, or given
// its name.
void ForgetTemporaryFile(const std::string& path);

// Removes every file still registered. Called by the end of a program that does not come
// back: it keeps the registry locked, so no file can be made or forgotten after it.
void RemoveTemporaryFilesForGood();

}  // namespace lr51
