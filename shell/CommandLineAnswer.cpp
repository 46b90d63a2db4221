#include "shell/CommandLineAnswer.h"

#include <iterator>

#include "cmdline/CommandLine.h"
#include "shell/CVersionInfo.h"

namespace lr51 {
namespace {

// The options the application object takes itself (QGuiApplication, QApplication and
// the X11 platform), each with one dash or two. The tools leave them to it.
enum class Value { kNone, kNext, kJoined, kNextOrJoined };
struct QtOption {
  const char* name;
  Value value;
};
constexpr QtOption kQtOptions[] = {
    {"platform", Value::kNext},
    {"platformpluginpath", Value::kNext},
    {"platformtheme", Value::kNext},
    {"plugin", Value::kNext},
    {"qwindowgeometry", Value::kNext},
    {"qwindowicon", Value::kNext},
    {"qwindowtitle", Value::kNext},
    {"session", Value::kNext},
    {"reverse", Value::kNone},
    {"qmljsdebugger", Value::kJoined},
    {"style", Value::kNextOrJoined},
    {"stylesheet", Value::kNextOrJoined},
    {"widgetcount", Value::kNone},
    {"testability", Value::kNone},
    {"display", Value::kNext},
    {"geometry", Value::kNext},
    {"title", Value::kNext},
    {"name", Value::kNext},
    {"icon", Value::kNext},
    {"visual", Value::kNext},
    {"nograb", Value::kNone},
    {"dograb", Value::kNone},
};

enum class QtWord { kNotQt, kAlone, kWithNext, kNeedsValue, kNoValue, kValueApart, kValueJoined };

QtWord ReadQtOption(const std::string& word, bool nextExists) {
  if (word.size() < 2 || word[0] != '-') return QtWord::kNotQt;
  const std::size_t dashes = word.starts_with("--") ? 2 : 1;
  const std::size_t equals = word.find('=');
  const std::string name =
      word.substr(dashes, equals == std::string::npos ? equals : equals - dashes);
  for (const QtOption& o : kQtOptions) {
    if (name != o.name) continue;
    const bool joined = equals != std::string::npos;
    switch (o.value) {
      case Value::kNone:
        return joined ? QtWord::kNoValue : QtWord::kAlone;
      case Value::kJoined:
        return joined ? QtWord::kAlone : QtWord::kValueJoined;
      case Value::kNextOrJoined:
        if (joined) return QtWord::kAlone;
        [[fallthrough]];
      case Value::kNext:
        if (joined) return QtWord::kValueApart;
        return nextExists ? QtWord::kWithNext : QtWord::kNeedsValue;
    }
  }
  return QtWord::kNotQt;
}

std::string Help(const std::string& program, ToolId tool) {
  return "Usage: " + program + " [-h | -V] [Qt's options]\n" + ToolSummary(tool) +
         "\nA tool of the Lumenrider51-K7 photometer suite: it opens its window and works with\n"
         "the first instrument it finds.\n"
         "\n"
         "Options:\n"
         "  -h, --help        this help\n"
         "  -V, --version     the version of " +
         program +
         "\n"
         "\n"
         "Qt's own options are taken too, among them -style NAME (the look: Fusion unless\n"
         "this or QT_STYLE_OVERRIDE names another), -platform NAME (as QT_QPA_PLATFORM) and\n"
         "-display DISPLAY (X11).\n"
         "\n"
         "Exit status: 0 when the window was closed; 1 when no window can be opened (no\n"
         "display); 2 for a command line that cannot be carried out. Messages go to\n"
         "standard error as one line each, beginning with \"" +
         program + ": \".\n";
}

CommandLineAnswer Refusal(const std::string& program, const std::string& what) {
  return {program + ": " + what + " (see " + program + " --help)\n", 2};
}

}  // namespace

std::string ProgramName(const char* argv0, ToolId tool) {
  std::string name = argv0 != nullptr ? argv0 : "";
  if (const std::size_t slash = name.rfind('/'); slash != std::string::npos)
    name.erase(0, slash + 1);
  return name.empty() ? DesktopFileName(tool) : name;
}

std::optional<CommandLineAnswer> AnswerCommandLine(const std::vector<std::string>& arguments,
                                                   const std::string& program, ToolId tool) {
  std::vector<std::string> ours;
  for (auto word = arguments.begin(); word != arguments.end(); ++word) {
    if (*word == "--") {
      ours.insert(ours.end(), word, arguments.end());
      break;
    }
    switch (ReadQtOption(*word, std::next(word) != arguments.end())) {
      case QtWord::kNotQt:
        ours.push_back(*word);
        break;
      case QtWord::kAlone:
        break;
      case QtWord::kWithNext:
        ++word;
        break;
      case QtWord::kNeedsValue:
        return Refusal(program, "option '" + *word + "' needs a value");
      case QtWord::kNoValue:
        return Refusal(program, "option '" + word->substr(0, word->find('=')) + "' takes no value");
      case QtWord::kValueApart:
        return Refusal(program, "option '" + word->substr(0, word->find('=')) +
                                    "' takes its value as the next word");
      case QtWord::kValueJoined:
        return Refusal(program, "option '" + *word + "' takes its value after '='");
    }
  }

  CommandLine line;
  CLI::Option* help = CommandLine::AddSwitch(line.Top(), "-h,--help");
  CLI::Option* version = CommandLine::AddSwitch(line.Top(), "-V,--version");
  std::string error;
  if (!line.Parse(ours, error)) return Refusal(program, error);
  // As lr51 has it: the help wins, then the version, then the first word not understood.
  if (CommandLine::Given(help)) return CommandLineAnswer{Help(program, tool), 0};
  if (CommandLine::Given(version)) {
    return CommandLineAnswer{program + " " + CVersionInfo().VersionText().toStdString() + "\n", 0};
  }
  if (const auto unknown = line.Unknown(); !unknown.empty()) {
    return Refusal(program, "unknown option '" + unknown.front() + "'");
  }
  if (const auto words = line.Operands(&line.Top()); !words.empty()) {
    return Refusal(program, "takes no arguments, not '" + words.front() + "'");
  }
  return std::nullopt;
}

}  // namespace lr51
