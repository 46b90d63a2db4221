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

namespace {

std::string OwnerText(uid_t uid) {
  passwd entry{};
  passwd* owner = nullptr;
  char names[1024];
  getpwuid_r(uid, &entry, names, sizeof names, &owner);
  return (owner ? std::string(owner->pw_name) + " " : std::string()) + "(uid " +
         std::to_string(uid) + ")";
}

std::string ModeText(mode_t mode) {
  char text[8];
  std::snprintf(text, sizeof text, "%04o", static_cast<unsigned>(mode & 07777));
  return text;
}

// The folder that holds `folder`: "/" for "/x", "a" for "a//x", "." for a bare name.
std::string ParentOf(const std::string& folder) {
  std::size_t end = folder.find_last_of('/');
  if (end == std::string::npos) return ".";
  while (end > 0 && folder[end - 1] == '/') --end;
  return end == 0 ? "/" : folder.substr(0, end);
}

bool CheckFolderItself(const std::string& folder, std::string& error) {
  struct stat st {};
  if (lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
    error = folder + " is not a folder";
    return false;
  }
  if (st.st_uid != getuid()) {
    // Another user made it first (the fallback folder's name is known to everybody).
    error = folder + " is not private to this user: it belongs to " + OwnerText(st.st_uid);
    return false;
  }
  if ((st.st_mode & 077) != 0) {
    error = folder + " is not private to this user: others may enter it (mode " +
            ModeText(st.st_mode) + ", not 0700)";
    return false;
  }
  return true;
}

}  // namespace

// Whoever may write to the folder that holds `folder` may rename it away and put one of
// their own in its place. So that folder must belong to this user or to root, and nobody
// else may write to it, unless it is sticky (as /tmp is): there only an entry's owner may
// rename or remove it.
bool CheckHoldingFolder(const std::string& folder, std::string& error) {
  const std::string parent = ParentOf(folder);
  struct stat st {};
  // A parent that is not there: making or finding the folder fails and says so.
  if (stat(parent.c_str(), &st) != 0) return true;
  if (st.st_uid != getuid() && st.st_uid != 0) {
    error = folder + " is not private to this user: " + parent + ", which holds it, belongs to " +
            OwnerText(st.st_uid) + ", who could move it away";
    return false;
  }
  if ((st.st_mode & 022) != 0 && (st.st_mode & S_ISVTX) == 0) {
    error = folder + " is not private to this user: others may write to " + parent +
            ", which holds it, and could move it away (mode " + ModeText(st.st_mode) +
            ", not sticky)";
    return false;
  }
  return true;
}

bool MakePrivateFolder(const std::string& folder, std::string& error) {
  // Nothing is made where others could move it away.
  if (!CheckHoldingFolder(folder, error)) return false;
  if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
    error = "cannot create " + folder + ": " + std::strerror(errno);
    return false;
  }
  return CheckFolderItself(folder, error);
}

bool CheckPrivateFolder(const std::string& folder, std::string& error) {
  return CheckHoldingFolder(folder, error) && CheckFolderItself(folder, error);
}

}  // namespace lr51
