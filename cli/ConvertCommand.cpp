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
constexpr char kStandardInput[] = "-";

// The converted text of standard input, kept until all of it has been checked.
class TextSink final : public OutputSink {
 public:
  bool Write(std::string_view text) override {
    text_.append(text);
    return true;
  }
  std::string ErrorText() const override { return {}; }
  const std::string& Text() const { return text_; }

 private:
  std::string text_;
};

// One pass over what `fd` reads through a converter; the converted text goes to `sink`
// when there is one. Empty on success, else the message.
std::string Pass(int fd, const std::string& inputName, LineEnd lineEnd, OutputSink* sink,
                 const std::string& sinkName) {
  std::vector<char> buffer(kPiece);
  CsvConverter converter(lineEnd);
  std::string out;
  for (;;) {
    const ssize_t n = ::read(fd, buffer.data(), buffer.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return "cannot read " + inputName + ": " + std::strerror(errno);
    if (n == 0) return converter.Finish() ? std::string() : inputName + ": " + converter.Error();
    out.clear();
    if (!converter.Feed(std::string_view(buffer.data(), static_cast<std::size_t>(n)), out)) {
      return inputName + ": " + converter.Error();
    }
    if (sink != nullptr && !out.empty() && !sink->Write(out)) {
      return "cannot write " + sinkName + ": " + sink->ErrorText();
    }
  }
}

std::string PassFile(const std::string& path, LineEnd lineEnd, OutputSink* sink,
                     const std::string& sinkName) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return "cannot open " + path + ": " + std::strerror(errno);
  std::string problem = Pass(fd, path, lineEnd, sink, sinkName);
  ::close(fd);
  return problem;
}

}  // namespace

int RunConvert(const CliCommand& command, CliContext& context) {
  const bool fromStandardInput = command.inputPath == kStandardInput;
  const std::string inputName = fromStandardInput ? "standard input" : command.inputPath;
  const auto pass = [&](OutputSink* sink, const std::string& sinkName) {
    return fromStandardInput ? Pass(context.in, inputName, command.lineEnd, sink, sinkName)
                             : PassFile(command.inputPath, command.lineEnd, sink, sinkName);
  };
  if (command.outputPath.empty()) {
    // Standard output cannot be taken back: the whole input is checked before a byte of
    // it is written. A file is read twice; standard input, which can be read only once,
    // is converted into memory.
    const std::string toOut = "to standard output";
    if (fromStandardInput) {
      TextSink text;
      if (std::string problem = pass(&text, {}); !problem.empty()) return Fail(context, problem);
      if (!context.out.Write(text.Text())) {
        return Fail(context, "cannot write " + toOut + ": " + context.out.ErrorText());
      }
      return kExitOk;
    }
    if (std::string problem = pass(nullptr, {}); !problem.empty()) return Fail(context, problem);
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
