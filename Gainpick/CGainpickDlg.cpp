#include "Gainpick/CGainpickDlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>

#include "devicelib/DeviceTable.h"
#include "devicelib/MeasurementChannel.h"
#include "devicelib/ParameterChannel.h"
#include "shell/CSystemMenu.h"
#include "shell/DialogUnits.h"
#include "shell/ProgramIcon.h"
#include "shell/ToolId.h"

namespace lr51 {
namespace {

constexpr int kConfigAnswerLength = static_cast<int>(kParameterReportLength);
constexpr int kHighestStage = kStageCount - 1;

// String 101: the About entry of the system menu.
constexpr char kAboutEntryText[] = "&Informationen zu Gainpick...";

enum class SetMessage {
  kNoInstrument,
  kSeveralInstruments,
  kActualFailed,
  kStartupSet,
  kStartupFailed,
};

struct MessageRow {
  SetMessage message;
  const char* text;
  const char* caption;
  MessageIcon icon;
};

constexpr MessageRow kMessages[] = {
    {SetMessage::kNoInstrument, "No Lumenrider51K7-USB found", "Info", MessageIcon::kInformation},
    {SetMessage::kSeveralInstruments, "Please connect only one Lumenrider51K7-USB at the same time",
     "Info", MessageIcon::kInformation},
    {SetMessage::kActualFailed, "Error: Can not set amplification as actual value", "Write Error",
     MessageIcon::kError},
    {SetMessage::kStartupSet, "Amplification set as startup value", "Success",
     MessageIcon::kInformation},
    {SetMessage::kStartupFailed, "Error: Can not set amplification as startup value", "Write Error",
     MessageIcon::kError},
};

const MessageRow& RowOf(SetMessage message) {
  for (const MessageRow& row : kMessages) {
    if (row.message == message) return row;
  }
  return kMessages[0];
}

}  // namespace

CGainpickDlg::CGainpickDlg(ToolContext& context, QWidget* parent)
    : QDialog(parent), context(context) {
  setWindowTitle(QStringLiteral("Lumenrider51K7-USB: Amp Selector"));
  const DialogUnits units = DialogUnits::Dialog();
  SizeDialog(this, units, 189, 60);
  // Resizable border; the controls keep their place and size, so the template's size
  // is the least that shows them all.
  setMinimumSize(size());
  setSizeGripEnabled(true);

  stageList = new QComboBox(this);
  stageList->setObjectName(QString::number(kIdcStage));
  for (int stage = 0; stage <= kHighestStage; ++stage) {
    stageList->addItem(QStringLiteral("Amp %1").arg(stage));
  }
  // The template's 30 units are the height with the list dropped; closed, the control
  // is as high as its font needs.
  PlaceControl(stageList, units, 23, 16, 86, 30);
  stageList->resize(stageList->width(), stageList->sizeHint().height());

  startupBox = new QCheckBox(QStringLiteral("Set as Startup"), this);
  startupBox->setObjectName(QString::number(kIdcSetAsStartup));
  PlaceControl(startupBox, units, 24, 34, 62, 10);

  setButton = new QPushButton(QStringLiteral("Set"), this);
  setButton->setObjectName(QString::number(kIdcSet));
  setButton->setDefault(true);
  PlaceControl(setButton, units, 117, 16, 50, 26);

  // Pick, tick, press: the order a user goes through the window.
  setTabOrder(stageList, startupBox);
  setTabOrder(startupBox, setButton);
  stageList->setFocus();

  connect(setButton, &QPushButton::clicked, this, &CGainpickDlg::Set);

  systemMenu = new CSystemMenu(this, [this](int id) { OnSysCommand(id); });
  OnInitDialog();
}

CGainpickDlg::~CGainpickDlg() = default;

void CGainpickDlg::OnInitDialog() {
  setWindowIcon(ProgramIcon(ToolId::kGainpick));
  AppendAboutEntry(*systemMenu, QString::fromUtf8(kAboutEntryText));
  stageList->setCurrentIndex(0);
  startupBox->setChecked(false);
}

void CGainpickDlg::OnSysCommand(int id) { lr51::OnSysCommand(this, ToolId::kGainpick, id); }

void CGainpickDlg::Set() {
  // No selection reads as 255, which no stage has.
  const auto stage = static_cast<std::uint8_t>(stageList->currentIndex());

  const auto show = [this](SetMessage message) {
    const MessageRow& row = RowOf(message);
    context.messages.Show(this, QString::fromUtf8(row.text), QString::fromUtf8(row.caption),
                          row.icon);
  };

  DeviceTable table;
  const int found = FindDevices(context.hid, table);
  if (found == 0) {
    show(SetMessage::kNoInstrument);
  } else if (found > 1) {
    show(SetMessage::kSeveralInstruments);
  } else {
    table.config = ConfigRecord{};
    // An instrument whose configuration cannot be read is left alone, silently.
    if (ReadConfig(table) == kConfigAnswerLength) {
      // One report is read and dropped before the stage is switched.
      ReadMeasurement(table);
      if (stage > kHighestStage ||
          SetAmplification(table.entries[0].measurementHandle, stage) != kSetAmplificationLength) {
        show(SetMessage::kActualFailed);
      } else if (startupBox->isChecked()) {
        // The stage set now stays in place even when storing it is refused.
        show(SetStartupAmplification(table, stage) ? SetMessage::kStartupSet
                                                   : SetMessage::kStartupFailed);
      }
    }
  }
  CloseDevices(table);
}

}  // namespace lr51
