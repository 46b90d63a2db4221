#include "shell/process/TemporaryFiles.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <mutex>
#include <vector>

namespace lr51 {
namespace {

// Made on first use and never destroyed: the end of a program may come from its signal
// thread while static objects are being destroyed.
struct Registry {
  std::mutex mutex;
  std::vector<std::string> paths;
};

Registry& TheRegistry() {
  static Registry* registry = new Registry;
  return *registry;
}

}  // namespace

int MakeTemporaryFile(std::string& pattern, int flags) {
  Registry& r = TheRegistry();
  const std::lock_guard lock(r.mutex);
  const int fd = ::mkostemp(pattern.data(), O_CLOEXEC | flags);
  if (fd >= 0) r.paths.push_back(pattern);
  return fd;
}

void ForgetTemporaryFile(const std::string& path) {
  Registry& r = TheRegistry();
  const std::lock_guard lock(r.mutex);
  const auto it = std::find(r.paths.begin(), r.paths.end(), path);
  if (it != r.paths.end()) r.paths.erase(it);
}

void RemoveTemporaryFilesForGood() {
  Registry& r = TheRegistry();
  r.mutex.lock();  // never let go: the program ends
  for (const std::string& path : r.paths) ::unlink(path.c_str());
  r.paths.clear();
}

}  // namespace lr51
