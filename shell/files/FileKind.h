#pragma once
// What a name in the file system is, in the words of a message: "a folder", "a FIFO
// (named pipe)", "a device", "a socket", "a symbolic link" or "a file".

#include <sys/types.h>

#include <string>

namespace lr51 {

// The kind of `mode` (st_mode of stat or lstat).
std::string FileKindText(mode_t mode);

// The kind of what `path` names, the name itself when it is a link (lstat); empty when
// nothing is there or it cannot be told.
std::string FileKindAt(const std::string& path);

}  // namespace lr51
