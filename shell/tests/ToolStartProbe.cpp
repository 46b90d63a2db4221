// A dialog tool whose dialog prints the style in effect and closes: the start-up of the
// tools as a program of its own, for the tests of what a start says and how it ends.
#include <QApplication>
#include <QDialog>
#include <QStyle>
#include <QTimer>
#include <cstdio>

#include "shell/ToolStart.h"
#include "shell/tests/NoInstrument.h"

int main(int argc, char** argv) {
  lr51::NoInstrument hid;
  return lr51::RunDialogTool(argc, argv, lr51::ToolId::kGainpick, hid,
                             [](lr51::ToolContext&) -> std::unique_ptr<QDialog> {
                               std::printf("%s\n", qPrintable(QApplication::style()->name()));
                               auto dialog = std::make_unique<QDialog>();
                               QTimer::singleShot(0, dialog.get(), &QDialog::reject);
                               return dialog;
                             });
}
