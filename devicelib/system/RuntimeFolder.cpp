#include "devicelib/system/RuntimeFolder.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace lr51 {

std::string RuntimeFolder() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime != nullptr && runtime[0] == '/') return std::string(runtime) + "/lumenrider51";
  return "/tmp/lumenrider51-" + std::to_string(getuid());
}

bool MakePrivateFolder(const std::string& folder, std::string& error) {
  if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
    error = "cannot create " + folder + ": " + std::strerror(errno);
    return false;
  }
  return CheckPrivateFolder(folder, error);
}

bool CheckPrivateFolder(const std::string& folder, std::string& error) {
  struct stat st {};
  if (lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
    error = folder + " is not a folder";
    return false;
  }
  if (st.st_uid != getuid()) {
    // Another user made it first (the fallback folder's name is known to everybody).
    passwd entry{};
    passwd* owner = nullptr;
    char names[1024];
    getpwuid_r(st.st_uid, &entry, names, sizeof names, &owner);
    error = folder + " is not private to this user: it belongs to " +
            (owner ? std::string(owner->pw_name) + " " : std::string()) + "(uid " +
            std::to_string(st.st_uid) + ")";
    return false;
  }
  if ((st.st_mode & 077) != 0) {
    char mode[8];
    std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(st.st_mode & 07777));
    error =
        folder + " is not private to this user: others may enter it (mode " + mode + ", not 0700)";
    return false;
  }
  return true;
}

}  // namespace lr51
