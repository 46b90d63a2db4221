#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "cli/Commands.h"
#include "cli/convert/CsvConvert.h"
#include "cli/shared/OutputFile.h"
#include "shell/files/InputFile.h"

namespace lr51::cli {
namespace {

constexpr std::size_t kPiece = 1 << 20;
constexpr char kStandardInput[] = "-";

// The converted text of standard input, kept until all of it has been checked: in a file
// without a name in the folder of temporary files, so that a long input takes no more
// memory than a file does, and nothing is left behind whatever ends the program.
class SpoolSink final : public OutputSink {
 public:
  SpoolSink() {
    const char* folder = std::getenv("TMPDIR");
    folder_ = folder != nullptr && folder[0] == '/' ? folder : "/tmp";
    fd_ = ::open(folder_.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd_ < 0) error_ = std::strerror(errno);
  }
  ~SpoolSink() override {
    if (fd_ >= 0) ::close(fd_);
  }
  SpoolSink(const SpoolSink&) = delete;
  SpoolSink& operator=(const SpoolSink&) = delete;

  bool Write(std::string_view text) override {
    if (fd_ < 0) return false;
    FdSink file(fd_);
    if (file.Write(text)) return true;
    error_ = file.ErrorText();
    return false;
  }
  std::string ErrorText() const override { return error_; }
  // "the spool of standard input in /tmp"
  std::string Name() const { return "the spool of standard input in " + folder_; }
  bool Opened() const { return fd_ >= 0; }

  // Everything written, to `out`; false when the spool could not be read back (errno)
  // or `out` refused it (its ErrorText).
  bool CopyTo(OutputSink& out, bool& readFailed) {
    readFailed = true;
    if (::lseek(fd_, 0, SEEK_SET) != 0) return false;
    std::vector<char> buffer(kPiece);
    for (;;) {
      const ssize_t n = ::read(fd_, buffer.data(), buffer.size());
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) return false;
      if (n == 0) return true;
      readFailed = false;
      if (!out.Write(std::string_view(buffer.data(), static_cast<std::size_t>(n)))) return false;
      readFailed = true;
    }
  }

 private:
  std::string folder_;
  int fd_ = -1;
  std::string error_;
};

// Reads the next bytes into `buffer`: how many, 0 at the end, -1 on a failure (errno).
using ReadFn = std::function<ssize_t(std::span<char> buffer)>;

// One pass over what `read` gives through a converter; the converted text goes to `sink`
// when there is one, else the file is only checked. Empty on success, else the message.
std::string Pass(const ReadFn& read, const std::string& inputName, LineEnd lineEnd,
                 OutputSink* sink, const std::string& sinkName) {
  std::vector<char> buffer(kPiece);
  CsvConverter converter(lineEnd);
  std::string out;
  for (;;) {
    const ssize_t n = read(buffer);
    if (n < 0) return "cannot read " + inputName + ": " + std::strerror(errno);
    if (n == 0) return converter.Finish() ? std::string() : inputName + ": " + converter.Error();
    const std::string_view bytes(buffer.data(), static_cast<std::size_t>(n));
    if (sink == nullptr) {
      if (!converter.Check(bytes)) return inputName + ": " + converter.Error();
      continue;
    }
    out.clear();
    if (!converter.Feed(bytes, out)) return inputName + ": " + converter.Error();
    if (!out.empty() && !sink->Write(out)) {
      return "cannot write " + sinkName + ": " + sink->ErrorText();
    }
  }
}

std::string PassStream(int fd, LineEnd lineEnd, OutputSink* sink, const std::string& sinkName) {
  const auto read = [fd](std::span<char> buffer) {
    for (;;) {
      const ssize_t n = ::read(fd, buffer.data(), buffer.size());
      if (n >= 0 || errno != EINTR) return n;
    }
  };
  return Pass(read, "standard input", lineEnd, sink, sinkName);
}

}  // namespace

int RunConvert(const CliCommand& command, CliContext& context) {
  const bool fromStandardInput = command.inputPath == kStandardInput;
  std::optional<InputFile> input;
  if (!fromStandardInput) {
    std::string why;
    input = InputFile::Open(command.inputPath, LinkRule::kFollow, kAnySize, why);
    if (!input) return Fail(context, "cannot open " + command.inputPath + ": " + why);
  }
  // A second pass over a file takes the bytes the first one checked, also when the file
  // grew meanwhile (a log still being written).
  std::uint64_t checked = 0;
  std::uint64_t left = kAnySize;
  const auto readFile = [&](std::span<char> buffer) -> ssize_t {
    const ssize_t n = input->Read(buffer.first(std::min<std::uint64_t>(buffer.size(), left)));
    if (n > 0) {
      checked += static_cast<std::uint64_t>(n);
      left -= static_cast<std::uint64_t>(n);
    }
    return n;
  };
  const auto pass = [&](OutputSink* sink, const std::string& sinkName) {
    if (fromStandardInput) return PassStream(context.in, command.lineEnd, sink, sinkName);
    return Pass(readFile, command.inputPath, command.lineEnd, sink, sinkName);
  };
  if (command.outputPath.empty()) {
    // Standard output cannot be taken back: the whole input is checked before a byte of
    // it is written. A file is read twice; standard input, which can be read only once,
    // is converted into a spool first.
    const std::string toOut = "to standard output";
    if (fromStandardInput) {
      SpoolSink spool;
      if (!spool.Opened()) {
        return Fail(context, "cannot create " + spool.Name() + ": " + spool.ErrorText());
      }
      if (std::string problem = pass(&spool, spool.Name()); !problem.empty()) {
        return Fail(context, problem);
      }
      bool readFailed = false;
      if (!spool.CopyTo(context.out, readFailed)) {
        return Fail(context, readFailed ? "cannot read " + spool.Name() + ": " +
                                              std::string(std::strerror(errno))
                                        : "cannot write " + toOut + ": " + context.out.ErrorText());
      }
      return kExitOk;
    }
    if (std::string problem = pass(nullptr, {}); !problem.empty()) return Fail(context, problem);
    if (!input->Rewind()) {
      return Fail(context, "cannot read " + command.inputPath + " again: " + std::strerror(errno));
    }
    left = checked;
    if (std::string problem = pass(&context.out, toOut); !problem.empty()) {
      return Fail(context, problem);
    }
    return kExitOk;
  }
  std::string error;
  std::unique_ptr<CompleteFile> file = CompleteFile::Create(command.outputPath, error);
  if (!file) return Fail(context, error);
  if (std::string problem = pass(file.get(), command.outputPath); !problem.empty()) {
    return Fail(context, problem);  // the file goes with its temporary name
  }
  if (!file->Commit()) {
    return Fail(context, "cannot write " + command.outputPath + ": " + file->ErrorText());
  }
  return kExitOk;
}

}  // namespace lr51::cli
