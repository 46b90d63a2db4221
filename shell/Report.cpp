#include "shell/Report.h"

#include <string>

namespace lr51 {
namespace {

void WriteDebugLine(DebugSink& debug, const QString& text, const QString& caption) {
  const QByteArray line = (caption + QStringLiteral(": ") + text + QLatin1Char('\n')).toUtf8();
  debug.Write(std::string_view(line.constData(), static_cast<std::size_t>(line.size())));
}

}  // namespace

void ReportMessage(MessagePresenter& messages, DebugSink& debug, QWidget* owner,
                   const QString& text, const QString& caption, bool box) {
  WriteDebugLine(debug, text, caption);
  if (box) messages.Show(owner, text, caption, MessageIcon::kError);
}

void ReportMessage(const ToolContext& context, QWidget* owner, const QString& text,
                   const QString& caption, bool box) {
  ReportMessage(context.messages, context.debug, owner, text, caption, box);
}

void ReportInfo(MessagePresenter& messages, DebugSink& debug, QWidget* owner, const QString& text,
                const QString& caption) {
  WriteDebugLine(debug, text, caption);
  messages.Show(owner, text, caption, MessageIcon::kInformation);
}

void ReportInfo(const ToolContext& context, QWidget* owner, const QString& text,
                const QString& caption) {
  ReportInfo(context.messages, context.debug, owner, text, caption);
}

}  // namespace lr51
