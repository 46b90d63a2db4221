#include "Sensorsheet/CSensorsheetDlg.h"

#include <QPushButton>
#include <QSocketNotifier>
#include <QTreeWidget>

#include "devicelib/DeviceTable.h"
#include "devicelib/InstrumentArrival.h"
#include "devicelib/MeasurementChannel.h"
#include "devicelib/ParameterChannel.h"
#include "shell/DialogUnits.h"
#include "shell/ProgramIcon.h"
#include "shell/ToolId.h"

namespace lr51 {
namespace {

constexpr int kConfigAnswerLength = static_cast<int>(kParameterReportLength);

QTreeWidgetItem* AppendItem(QTreeWidgetItem* parent, const DeviceInfoItem& item) {
  auto* node = new QTreeWidgetItem(parent, QStringList{QString::fromStdString(item.text)});
  for (const DeviceInfoItem& child : item.children) AppendItem(node, child);
  return node;
}

}  // namespace

CSensorsheetDlg::CSensorsheetDlg(ToolContext& context, QWidget* parent)
    : QDialog(parent), context(context) {
  setWindowTitle(QStringLiteral("Lumenrider51 Device Info"));
  const DialogUnits units = DialogUnits::Dialog();
  SizeDialog(this, units, 241, 254);
  // The border is resizable, but the controls keep their place and size; below the
  // template's size they would only be cut off.
  setMinimumSize(size());
  setSizeGripEnabled(true);

  searchButton = new QPushButton(QStringLiteral("Search"), this);
  searchButton->setObjectName(QString::number(kIdcSearch));
  searchButton->setDefault(true);
  PlaceControl(searchButton, units, 183, 233, 50, 14);

  tree = new QTreeWidget(this);
  tree->setObjectName(QString::number(kIdcDeviceTree));
  tree->setHeaderHidden(true);
  tree->setColumnCount(1);
  tree->setRootIsDecorated(true);
  PlaceControl(tree, units, 7, 7, 225, 222);

  connect(searchButton, &QPushButton::clicked, this, &CSensorsheetDlg::Search);

  OnInitDialog();
}

CSensorsheetDlg::~CSensorsheetDlg() = default;

void CSensorsheetDlg::OnInitDialog() {
  setWindowIcon(ProgramIcon(ToolId::kSensorsheet));

  arrivals = context.hid.WatchArrivals();
  if (!arrivals) {
    // Searches by button still work; only the refresh on arrival is lost.
    context.messages.Show(this, QStringLiteral("RegisterDeviceNotification fehlgeschlagen!"),
                          QStringLiteral("Sensorsheet"), MessageIcon::kError);
    return;
  }
  arrivalNotifier = std::make_unique<QSocketNotifier>(arrivals->PollFd(), QSocketNotifier::Read);
  connect(arrivalNotifier.get(), &QSocketNotifier::activated, this,
          &CSensorsheetDlg::OnArrivalsReadable);
}

void CSensorsheetDlg::OnArrivalsReadable() {
  arrivals->Dispatch([this](const std::u16string& name) { OnArrival(name); });
}

void CSensorsheetDlg::OnArrival(const std::u16string& interfaceName) {
  if (!IsInstrumentArrival(interfaceName)) return;
  // An instrument arrives as two interfaces, one after the other: the Search that the
  // first one scheduled serves both, so a second arrival during the wait changes nothing.
  if (arrivalWaiting) return;
  arrivalWaiting = true;
  AwaitArrivalDelay();
}

void CSensorsheetDlg::AwaitArrivalDelay() {
  // Waiting in the event loop rather than in a sleep keeps the window painting meanwhile;
  // the clock decides when the delay is over.
  context.clock.CallAfter(this, kArrivalDelay, [this] { OnArrivalDelayOver(); });
}

void CSensorsheetDlg::OnArrivalDelayOver() {
  // A message box of a running Search dispatches events; the arrival's Search waits
  // for it to end rather than running inside it.
  if (busyGuard.Busy()) {
    AwaitArrivalDelay();
    return;
  }
  arrivalWaiting = false;
  Search();
}

void CSensorsheetDlg::Search() {
  const BusyGuard::Scope busy = busyGuard.Enter();
  if (!busy) return;

  DeviceTable table;
  const int found = FindDevices(context.hid, table);
  if (found == 0) {
    context.messages.Show(this, QStringLiteral("No Lumenrider51K7-USB found"),
                          QStringLiteral("Info"), MessageIcon::kInformation);
  } else if (found > 1) {
    context.messages.Show(
        this, QStringLiteral("Please connect only one Lumenrider51K7-USB at the same time"),
        QStringLiteral("Info"), MessageIcon::kInformation);
  } else {
    table.config = ConfigRecord{};
    if (ReadConfig(table) != kConfigAnswerLength) {
      // The user sees nothing; the tree keeps the last instrument read.
      context.debug.Write("Error: ReadConfig() \n");
    } else {
      tree->clear();
      const std::uint16_t firmware = FirmwareVersion(table.entries[0].parameterHandle);
      // A failed read leaves the code at 0, shown as 10^0.
      ReadMeasurement(table);
      ShowTree(BuildDeviceInfoTree(table.config, firmware, table.lastAmplification));
    }
  }
  CloseDevices(table);
}

void CSensorsheetDlg::ShowTree(const DeviceInfoItem& root) {
  auto* rootItem = new QTreeWidgetItem(tree, QStringList{QString::fromStdString(root.text)});
  for (const DeviceInfoItem& group : root.children) AppendItem(rootItem, group);

  // Root, then Hardware, Amplification, Photodiode and Erase.
  tree->expandItem(rootItem);
  for (int group : {0, 3, 2, 1}) {
    if (group < rootItem->childCount()) tree->expandItem(rootItem->child(group));
  }
}

}  // namespace lr51
