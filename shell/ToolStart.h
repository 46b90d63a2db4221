#pragma once
// Start-up of the programs: the dialog tools (Tallyscribe, Sensorsheet, Gainpick) run
// one modal dialog and end with it; the document tools (Derezarori, Monitor) run their
// main frame and the event loop.

#include <QString>
#include <functional>
#include <memory>

#include "shell/ToolContext.h"
#include "shell/ToolId.h"

class QDialog;
class QMainWindow;

namespace lr51 {

// The registry key name handed to the framework; the tools store nothing under it.
inline constexpr char kRegistryKey[] = "Vom lokalen Anwendungs-Assistenten generierte Anwendungen";
// String 100 of the document tools (two spaces after the first full stop).
inline constexpr char kOleInitFailed[] =
    "OLE-Initialisierungsfehler.  Stellen Sie sicher, dass die OLE-Bibliotheken in der "
    "richtigen Version vorliegen.";
inline constexpr int kIdsOleInitFailed = 100;

using DialogFactory = std::function<std::unique_ptr<QDialog>(ToolContext& context)>;
using FrameFactory = std::function<std::unique_ptr<QMainWindow>(ToolContext& context)>;

// What start-up sets on the running QApplication (made by MakeApplication, which chose
// the style): the registry key name as organisation name, the tool's name and desktop
// file name, the tool's program icon as every window's icon.
void PrepareApplication(ToolId tool);

// Both read the command line before anything else (AnswerCommandLine: help and version
// end with 0, a refusal with 2) and make the application object with MakeApplication (no
// display: one line and 1).
//
// The whole program of a dialog tool: QApplication, the steps above, the real context
// with `hid`, then the dialog from `factory` run modally. Its result is not examined;
// the program ends (returning 0) when the dialog ends.
int RunDialogTool(int& argc, char** argv, ToolId tool, HidPlatform& hid,
                  const DialogFactory& factory);

// The whole program of a document tool: QApplication, the steps above, the main frame
// from `factory` shown, then the event loop until the frame has closed. A factory that
// gives no frame ends the program with 1, without a message of its own.
int RunDocumentTool(int& argc, char** argv, ToolId tool, HidPlatform& hid,
                    const FrameFactory& factory);

}  // namespace lr51
