#pragma once
// A file-size limit for the life of the object (RLIMIT_FSIZE, for the whole process): it
// stands in for a medium that fills up. A write that reaches it is taken in part, the next
// is refused (EFBIG). SIGXFSZ keeps its disposition: the writers under test ignore it
// themselves, and must not be killed by it. Header only: the line writer's tests link no Qt.

#include <sys/resource.h>

namespace lr51 {

class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    ::getrlimit(RLIMIT_FSIZE, &old_);
    rlimit limited = old_;
    limited.rlim_cur = bytes;
    ok_ = ::setrlimit(RLIMIT_FSIZE, &limited) == 0;
  }
  ~FileSizeLimit() { Lift(); }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

  void Lift() { ::setrlimit(RLIMIT_FSIZE, &old_); }
  bool Ok() const { return ok_; }

 private:
  rlimit old_{};
  bool ok_ = false;
};

}  // namespace lr51
