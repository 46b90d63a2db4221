#pragma once
// How the tools report: every report is one debugger line "caption: text\n"; failures
// the user must see also get an error box, confirmations an information box.
// Callable on worker threads: the line is written at once, and the box is shown by the
// window thread, owned by `owner`, while the calling thread waits for it to close.

#include <QString>

#include "shell/ToolContext.h"

class QWidget;

namespace lr51 {

// The debugger line; when `box` is set also the error box, returning once it is closed.
void ReportMessage(MessagePresenter& messages, DebugSink& debug, QWidget* owner,
                   const QString& text, const QString& caption, bool box);
void ReportMessage(const ToolContext& context, QWidget* owner, const QString& text,
                   const QString& caption, bool box);

// The debugger line and always the information box.
void ReportInfo(MessagePresenter& messages, DebugSink& debug, QWidget* owner, const QString& text,
                const QString& caption);
void ReportInfo(const ToolContext& context, QWidget* owner, const QString& text,
                const QString& caption);

}  // namespace lr51
