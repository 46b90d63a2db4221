// Test-only launcher: Tallyscribe's window on the in-process simulated instrument (1000
// reports a second), with the real message boxes and folder browser. Given a folder, it
// fills in the folder and a date-stamped name and starts an endless run after half a
// second, so that a screenshot shows a run in progress.
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include "Tallyscribe/CTallyscribeDlg.h"
#include "Tallyscribe/TallyscribeIds.h"
#include "shell/PlatformStart.h"
#include "shell/SystemContext.h"
#include "shell/ToolStart.h"
#include "sim/SimPlatform.h"

int main(int argc, char** argv) {
  // The style and platform as the tool has them.
  const auto app = lr51::MakeApplication(argc, argv, lr51::ToolName(lr51::ToolId::kTallyscribe));
  lr51::PrepareApplication(lr51::ToolId::kTallyscribe);
  lr51::SimPlatform platform;
  platform.AddInstrument().SetPacing(lr51::SimPacing::kPaced, 1000.0);
  lr51::SystemContext context(platform);
  lr51::CTallyscribeDlg dlg(context.Context());
  dlg.show();
  if (argc > 1) {
    const QString folder = QString::fromLocal8Bit(argv[1]);
    QTimer::singleShot(500, &dlg, [&dlg, folder] {
      dlg.findChild<QLineEdit*>(QString::number(lr51::kIdcFolder))->setText(folder);
      dlg.findChild<QLineEdit*>(QString::number(lr51::kIdcRuntime))->setText(QStringLiteral("0"));
      dlg.findChild<QPushButton*>(QString::number(lr51::kIdcDateString))->click();
      dlg.findChild<QPushButton*>(QString::number(lr51::kIdcRun))->click();
    });
  }
  return dlg.exec();
}
