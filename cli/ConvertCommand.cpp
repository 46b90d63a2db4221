#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "cli/Commands.h"
#include "cli/CsvConvert.h"
#include "cli/OutputFile.h"
#include "shell/files/InputFile.h"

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
