#include "shell/CommandLineAnswer.h"

#include <QCommandLineParser>

#include "shell/CVersionInfo.h"

namespace lr51 {

std::optional<std::string> CommandLineAnswer(const QStringList& arguments, ToolId tool) {
  QCommandLineParser parser;
  parser.setApplicationDescription(
      QString::fromUtf8(ToolSummary(tool)) +
      QStringLiteral("\nA tool of the Lumenrider51-K7 photometer suite. It takes no other "
                     "arguments\nand works with the first instrument it finds."));
  const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                QStringLiteral("Shows this help and ends."));
  const QCommandLineOption version({QStringLiteral("v"), QStringLiteral("version")},
                                   QStringLiteral("Shows the program's version and ends."));
  parser.addOption(help);
  parser.addOption(version);
  // Anything else (Qt's own -style or -platform among it) is not for this parser to refuse.
  parser.parse(arguments);
  if (parser.isSet(help)) {
    // Without an application object (none is made yet, as it would want a display) the
    // parser cannot know the program's name: its file is named as its desktop entry.
    return parser.helpText()
        .replace(QStringLiteral("<executable_name>"), QString::fromUtf8(DesktopFileName(tool)))
        .toStdString();
  }
  if (parser.isSet(version)) {
    return std::string(ToolName(tool)) + " " + CVersionInfo().VersionText().toStdString() + "\n";
  }
  return std::nullopt;
}

}  // namespace lr51
