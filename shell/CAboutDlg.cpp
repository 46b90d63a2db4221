#include "shell/CAboutDlg.h"

#include <QLabel>
#include <QPushButton>

#include "shell/CVersionInfo.h"
#include "shell/DialogUnits.h"
#include "shell/ProgramIcon.h"

namespace lr51 {
namespace {

struct AboutTemplate {
  const char* caption;
  const char* text;
};

AboutTemplate TemplateOf(ToolId tool) {
  switch (tool) {
    case ToolId::kMonitor:
      return {"About", "Lumenrider51K7-USB Monitor"};
    case ToolId::kTallyscribe:
      return {"Informationen zu Tallyscribe", "Tallyscribe, Version 1.0"};
    case ToolId::kGainpick:
      return {"Informationen zu Gainpick", "Gainpick, Version 1.0"};
    case ToolId::kSensorsheet:
      return {"Informationen zu Sensorsheet", "Sensorsheet, Version 1.0"};
    case ToolId::kDerezarori:
      break;
  }
  return {"Informationen zu Derezarori", "Derezarori, Version 1.0"};
}

}  // namespace

CAboutDlg::CAboutDlg(ToolId tool, QWidget* parent) : QDialog(parent), tool(tool) {
  setObjectName(QString::number(kIddAboutBox));
  const AboutTemplate t = TemplateOf(tool);
  setWindowTitle(QString::fromUtf8(t.caption));
  const DialogUnits du = DialogUnits::Dialog();
  SizeDialog(this, du, 170, 62);
  setFixedSize(size());

  auto* icon = new QLabel(this);
  icon->setObjectName(QString::number(kIdrMainFrame));
  PlaceControl(icon, du, 14, 14, 21, 20);
  icon->setPixmap(ProgramIcon(tool).pixmap(icon->size().boundedTo(QSize(48, 48))));
  icon->setAlignment(Qt::AlignLeft | Qt::AlignTop);

  auto* text = new QLabel(QString::fromUtf8(t.text), this);
  PlaceControl(text, du, 42, 14, 114, 8);
  if (tool == ToolId::kMonitor) {
    versionLabel = new QLabel(QStringLiteral("Version: 0.0.0.0"), this);
    versionLabel->setObjectName(QString::number(kIdcVersionLabel));
    PlaceControl(versionLabel, du, 42, 26, 114, 8);
  }

  auto* ok = new QPushButton(QStringLiteral("OK"), this);
  ok->setObjectName(QStringLiteral("1"));  // IDOK
  PlaceControl(ok, du, 113, 41, 50, 14);
  ok->setDefault(true);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
}

void CAboutDlg::showEvent(QShowEvent* e) {
  if (!initialised) {
    initialised = true;
    OnInitDialog();
  }
  QDialog::showEvent(e);
}

void CAboutDlg::OnInitDialog() {
  if (versionLabel) {
    const CVersionInfo version;
    versionLabel->setText(version.VersionText(QStringLiteral("Version: ")));
  }
}

}  // namespace lr51
