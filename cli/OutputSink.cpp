#include "cli/OutputSink.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace lr51::cli {

bool FdSink::Write(std::string_view text) {
  while (!text.empty()) {
    const ssize_t n = ::write(fd_, text.data(), text.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      error_ = errno;
      return false;
    }
    text.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

std::string FdSink::ErrorText() const {
  return error_ != 0 ? std::strerror(error_) : "write failed";
}

bool FdSink::ReaderGone() const { return error_ == EPIPE; }

}  // namespace lr51::cli
