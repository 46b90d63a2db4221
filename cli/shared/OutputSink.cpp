#include "cli/shared/OutputSink.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "shell/lines/LineWriter.h"

namespace lr51::cli {

bool FdSink::Write(std::string_view text) {
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::write(fd_, text.data() + done, text.size() - done);
    if (n > 0) {
      done += static_cast<std::size_t>(n);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else {
      error_ = n < 0 ? errno : ENOSPC;
      const std::size_t lineEnd = text.substr(0, done).rfind('\n');
      kept_ = lineEnd == std::string_view::npos ? 0 : lineEnd + 1;
      CutOffWrittenPart(fd_, done - kept_);
      return false;
    }
  }
  return true;
}

std::string FdSink::ErrorText() const {
  return error_ != 0 ? std::strerror(error_) : "write failed";
}

bool FdSink::ReaderGone() const { return error_ == EPIPE; }

}  // namespace lr51::cli
