#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <vector>

#include "cli/Commands.h"
#include "cli/CsvConvert.h"
#include "cli/OutputFile.h"

namespace lr51::cli {
namespace {

constexpr std::size_t kPiece = 1 << 20;

// One pass over the file through a converter; the converted text goes to `sink` when
// there is one. Empty on success, else the message.
std::string Pass(const std::string& path, OutputSink* sink, const std::string& sinkName) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return "cannot open " + path + ": " + std::strerror(errno);
  std::vector<char> buffer(kPiece);
  CsvConverter converter;
  std::string out;
  std::string problem;
  for (;;) {
    const ssize_t n = ::read(fd, buffer.data(), buffer.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      problem = "cannot read " + path + ": " + std::strerror(errno);
      break;
    }
    if (n == 0) {
      if (!converter.Finish()) problem = path + ": " + converter.Error();
      break;
    }
    out.clear();
    if (!converter.Feed(std::string_view(buffer.data(), static_cast<std::size_t>(n)), out)) {
      problem = path + ": " + converter.Error();
      break;
    }
    if (sink != nullptr && !out.empty() && !sink->Write(out)) {
      problem = "cannot write " + sinkName + ": " + sink->ErrorText();
      break;
    }
  }
  ::close(fd);
  return problem;
}

}  // namespace

int RunConvert(const CliCommand& command, CliContext& context) {
  if (command.outputPath.empty()) {
    // Standard output cannot be taken back: the whole file is checked before a byte of
    // it is written.
    if (std::string problem = Pass(command.inputPath, nullptr, {}); !problem.empty()) {
      return Fail(context, problem);
    }
    if (std::string problem = Pass(command.inputPath, &context.out, "to standard output");
        !problem.empty()) {
      return Fail(context, problem);
    }
    return kExitOk;
  }
  std::string error;
  std::unique_ptr<CompleteFile> file = CompleteFile::Create(command.outputPath, error);
  if (!file) return Fail(context, error);
  if (std::string problem = Pass(command.inputPath, file.get(), command.outputPath);
      !problem.empty()) {
    return Fail(context, problem);  // the file goes with its temporary name
  }
  if (!file->Commit()) {
    return Fail(context, "cannot write " + command.outputPath + ": " + file->ErrorText());
  }
  return kExitOk;
}

}  // namespace lr51::cli
