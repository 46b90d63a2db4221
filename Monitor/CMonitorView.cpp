#include "Monitor/CMonitorView.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>
#include <cstdio>

#include "Monitor/CommandIcons.h"
#include "Monitor/MonitorIds.h"
#include "chart/ArgbColor.h"
#include "chart/CGraph.h"
#include "devicelib/MeasurementChannel.h"
#include "devicelib/ParameterChannel.h"
#include "devicelib/ShownForms.h"
#include "shell/CDynamicLayout.h"
#include "shell/CloseAllDevices.h"
#include "shell/DialogUnits.h"
#include "shell/FormTemplate.h"
#include "shell/Report.h"
#include "shell/StartMeasureThread.h"
#include "shell/WaitLoop.h"

namespace lr51 {
namespace {

using namespace monitor;

enum class Kind { kDropDown, kLabel, kCentred, kChart, kButton };

// Form 101 in the order of its template (which is also the tab order).
constexpr FormControl<Kind> kForm[] = {
    {Kind::kDropDown, kAmplificationBox, "", 55, 268, 52, 30, {0, 100, 0, 0}, true},
    {Kind::kLabel, 0, "Amplification", 7, 268, 40, 12, {0, 100, 0, 0}, true},
    {Kind::kCentred, kActualText, "0", 354, 270, 73, 12, {100, 100, 0, 0}, true},
    {Kind::kDropDown, kDeviceBox, "", 55, 252, 120, 30, {0, 100, 0, 0}, false},
    {Kind::kChart, kChartControl, "", 7, 7, 539, 239, {0, 0, 100, 100}, true},
    {Kind::kLabel, 0, "Device", 7, 252, 22, 12, {0, 100, 0, 0}, false},
    {Kind::kCentred, kMinText, "0", 277, 270, 73, 12, {100, 100, 0, 0}, true},
    {Kind::kCentred, kMinCaption, "Min", 277, 252, 73, 12, {100, 100, 0, 0}, true},
    {Kind::kCentred, kActualCaption, "Actual", 354, 252, 73, 12, {100, 100, 0, 0}, true},
    {Kind::kCentred, kMaxCaption, "Max", 430, 252, 73, 12, {100, 100, 0, 0}, true},
    {Kind::kCentred, kMaxText, "0", 430, 270, 73, 12, {100, 100, 0, 0}, true},
    {Kind::kButton, kResetButton, "Reset", 507, 252, 35, 29, {100, 100, 0, 0}, true},
};

constexpr int kFormWidth = 553;
constexpr int kFormHeight = 293;
constexpr const char* kInitialStages[] = {"3", "4", "5", "6", "7", "8"};

QString IdText(int id) { return QString::number(id); }

void SplitCommandString(QAction* action, const char* entry) {
  // Status line text before the first line feed, tooltip after it.
  const QStringList parts = QString::fromUtf8(entry).split(QLatin1Char('\n'));
  action->setStatusTip(parts.value(0));
  action->setToolTip(parts.value(1));
  action->setText(parts.value(1));
}

}  // namespace

CMonitorView::CMonitorView(ToolContext& context, QWidget* parent)
    : QWidget(parent),
      context(context),
      shared{
          .table = table,
          .appendPoint = [this](std::int32_t value) { chart->AppendPoint(value); },
          .runFlags = runFlags,
          .resetRequested = resetRequested,
          .runEnd = runEnd,
          .published = published,
          .showPublished =
              [this] { QMetaObject::invokeMethod(this, "ShowPublished", Qt::QueuedConnection); },
          .endedByItself =
              [this] { QMetaObject::invokeMethod(this, "OnRunEnded", Qt::QueuedConnection); },
      } {
  setObjectName(IdText(kFormTemplate));
  CreateControls();
  CreateCommands();
}

CMonitorView::~CMonitorView() {
  // Normally close-all has ended the run already; a view destroyed some other way still
  // must not leave a worker behind that uses the table and the chart.
  if (worker.joinable()) EndRun();
}

void CMonitorView::CreateControls() {
  const DialogUnits du = DialogUnits::Dialog();
  SizeDialog(this, du, kFormWidth, kFormHeight);
  formSize = size();
  dynamicLayout = new CDynamicLayout(this);
  BuildForm<Kind>(kForm, du, *dynamicLayout, [this](const FormControl<Kind>& row) -> MadeControl {
    const QString text = QString::fromUtf8(row.text);
    switch (row.kind) {
      case Kind::kDropDown:
        return {new QComboBox(this), FormFit::kNaturalHeight};
      case Kind::kLabel: {
        auto* label = new QLabel(text, this);
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        return {label, FormFit::kWidenToText};
      }
      case Kind::kCentred: {
        auto* label = new QLabel(text, this);
        label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        return {label};
      }
      case Kind::kChart:
        return {chart = new CGraph(this)};
      case Kind::kButton:
        return {resetButton = new QPushButton(text, this)};
    }
    return {nullptr};
  });

  amplificationBox = findChild<QComboBox*>(IdText(kAmplificationBox));
  deviceBox = findChild<QComboBox*>(IdText(kDeviceBox));
  actualText = findChild<QLabel*>(IdText(kActualText));
  minText = findChild<QLabel*>(IdText(kMinText));
  maxText = findChild<QLabel*>(IdText(kMaxText));

  for (const char* stage : kInitialStages) amplificationBox->addItem(QString::fromUtf8(stage));
  amplificationBox->setEnabled(false);
  // The user's pick, not a selection made by Connect, switches the instrument.
  connect(amplificationBox, &QComboBox::activated, this, &CMonitorView::OnAmplificationChange);
  connect(resetButton, &QPushButton::clicked, this, &CMonitorView::OnReset);
  dynamicLayout->Start();
}

void CMonitorView::CreateCommands() {
  struct CommandRow {
    Command slot;
    int id;
    const char* entry;
    void (CMonitorView::*handler)();
  };
  const CommandRow rows[] = {
      {kConnect, kConnectCommand, kConnectString, &CMonitorView::OnConnect},
      {kStart, kStartCommand, kStartString, &CMonitorView::OnStart},
      {kStop, kStopCommand, kStopString, &CMonitorView::OnStop},
  };
  for (const CommandRow& row : rows) {
    auto* action = new QAction(CommandIcon(row.id), QString(), this);
    action->setObjectName(IdText(row.id));
    action->setData(row.id);
    SplitCommandString(action, row.entry);
    connect(action, &QAction::triggered, this, row.handler);
    commands[row.slot] = action;
  }
  UpdateCommands();
}

QAction* CMonitorView::CommandAction(int command) const {
  for (QAction* action : commands) {
    if (action->data().toInt() == command) return action;
  }
  return nullptr;
}

QSize CMonitorView::sizeHint() const { return formSize; }

void CMonitorView::UpdateCommands() {
  for (int i = 0; i < kCommandCount; ++i) commands[i]->setEnabled(commandEnabled[i] == 1);
}

void CMonitorView::ShowRunCommands(bool measuring) {
  commandEnabled[kStart] = measuring ? 0 : 1;
  commandEnabled[kStop] = measuring ? 1 : 0;
  UpdateCommands();
}

void CMonitorView::OnInitialUpdate() {
  if (QWidget* frame = window(); frame != this) frame->adjustSize();

  commandEnabled = {1, 0, 0};
  UpdateCommands();
  amplificationBox->setCurrentIndex(0);

  chart->valueMax = 4095;
  chart->UpdateScale();
  chart->lineColor = ParseColor(QStringLiteral("#D224DBFF"));
  chart->verticalGridCount = 10;
  chart->horizontalGridCount = 10;
  chart->verticalGridOn = true;
  chart->horizontalGridOn = true;
  chart->verticalGridColor = ParseColor(QStringLiteral("#aeaeae80"));
  chart->horizontalGridColor = ParseColor(QStringLiteral("#aeaeae80"));
  chart->SetAxisLabels(QStringLiteral("Frames"), QStringLiteral("Data"));
  chart->xLabelBackColor = ParseColor(QStringLiteral("#CCFF00FF"));
  chart->xLabelTextColor = ParseColor(QStringLiteral("#000000FF"));
  chart->yLabelBackColor = ParseColor(QStringLiteral("#E900FFFF"));
  chart->yLabelTextColor = ParseColor(QStringLiteral("#FFFFFFFF"));
  chart->update();

  resetRequested.store(false);
  initialised = true;
  runFlags.fetch_and(0);
}

void CMonitorView::OnConnect() {
  const BusyGuard::Scope busy = busyGuard.Enter();
  if (!busy) return;  // Stop, Connect or close is at work, and decides what happens

  // The worker reads entry 0 of the table for every report, and FindDevices rewrites the
  // table: a run in progress is ended first and begun again afterwards, unless it found
  // the instrument gone meanwhile.
  bool resume = false;
  if (worker.joinable()) {
    // Neither Start nor Stop while the run is ended to be begun again: a Stop pressed
    // meanwhile could not act and would be lost.
    commandEnabled[kStart] = 0;
    commandEnabled[kStop] = 0;
    UpdateCommands();
    resume = EndRun() == RunEnd::kStopped;
    // Closed meanwhile: the window is going, and neither reads the instrument again nor
    // begins a run that the close would only end.
    if (busyGuard.CloseAsked()) return;
  }

  const int count = FindDevices(context.hid, table);
  char line[40];
  std::snprintf(line, sizeof line, "Devicenumber: %d\n", count);
  context.debug.Write(line);

  if (count == 0) {
    ReportMessage(
        context, this,
        QStringLiteral("No Lumenrider51-K7 found on USB. Please check the USB connection."),
        QStringLiteral("No device"), true);
  } else if (count == 1) {
    ReadConfig(table);  // a failed read leaves the record as it was
    deviceBox->clear();
    deviceBox->addItem(QString::fromStdString(SerialNumberText(table.config.serialNumber)));
    deviceBox->model()->sort(0);
    deviceBox->setCurrentIndex(0);

    amplificationBox->clear();
    for (std::uint16_t code : table.config.stageCode) {
      char item[16];
      std::snprintf(item, sizeof item, "10^%d", AmplificationExponent(code));
      amplificationBox->addItem(QString::fromLatin1(item));
    }
    ReadMeasurement(table);
    const int index = AmplificationExponent(table.lastAmplification) - 3;
    amplificationBox->setCurrentIndex(index >= 0 && index < kStageCount ? index : -1);
    amplificationBox->setEnabled(true);
    commandEnabled[kStart] = 1;
    UpdateCommands();
  } else {
    ReportMessage(context, this,
                  QStringLiteral("Too many Lumenrider51K7-USB found. Please connect only one "
                                 "device at the same time."),
                  QStringLiteral("Too many devices"), true);
  }

  // Begun again only on the one instrument found: a table without one would answer
  // every read at once with a failure, counted as 0 as fast as the processor allows.
  if (resume && count == 1) StartRun();
}

void CMonitorView::OnStart() {
  const BusyGuard::Scope busy = busyGuard.Enter();
  if (!busy) return;
  StartRun();
}

void CMonitorView::StartRun() {
  // A worker that was started but has not set its running bit yet is still this run.
  if (HasMarks(runFlags, kRunning) || worker.joinable()) return;
  if (!StartMeasureThread(context, this, worker, [this] { MeasureThread(&shared); })) return;
  ShowRunCommands(true);
}

void CMonitorView::OnStop() {
  const BusyGuard::Scope busy = busyGuard.Enter();
  // Nothing runs, or its end is being awaited already.
  if (!busy || !worker.joinable()) return;
  EndRun();
}

void CMonitorView::OnRunEnded() {
  // A new run may have begun since this word was sent; that one is not this call's to
  // end. A Stop, Connect or close at work ends the run itself (and Connect must then see
  // how it ended).
  if (!worker.joinable() || runEnd.load() == RunEnd::kStopped) return;
  const BusyGuard::Scope busy = busyGuard.Enter();
  if (!busy) return;
  if (EndRun() == RunEnd::kGone) {
    ReportMessage(context, this, QStringLiteral("The Lumenrider51-K7 was disconnected."),
                  QStringLiteral("No device"), true);
  }
}

RunEnd CMonitorView::EndRun() {
  SetMarks(runFlags, kStopRequested);
  // The worker may sit in a read for up to 1000 ms: the wait keeps dispatching, so the
  // window stays alive meanwhile; busyGuard keeps the other commands out of it.
  WaitLoop([this] { return HasMarks(runFlags, kEnded); });
  worker.join();
  ClearMarks(runFlags, 0xFF);
  const RunEnd end = runEnd.exchange(RunEnd::kStopped);
  // The last iteration's publication is shown before Stop is over.
  ShowPublished();
  ShowRunCommands(false);
  return end;
}

void CMonitorView::OnReset() { resetRequested.store(true); }

void CMonitorView::OnAmplificationChange() {
  // The worker reads on the same handle meanwhile; the interface takes a write during a
  // read, and the table's handle is only read here.
  const int selected = amplificationBox->currentIndex();
  if (selected >= 0 && selected < kStageCount) {
    SetAmplification(table.entries[0].measurementHandle, selected);
  }
}

bool CMonitorView::event(QEvent* e) {
  if (e->type() == kCloseAllDevicesEvent) {
    const std::uintptr_t wParam = static_cast<CCloseAllDevicesEvent*>(e)->WParam();
    // Asked inside other work (a Stop waiting for the worker): the window closes once
    // that is over, and until then the frame stays as it is.
    if (wParam == 2 && busyGuard.DeferClose(window())) return true;
    OnCloseAllDevices(wParam);
    e->accept();
    return true;  // answers 0 in every case
  }
  return QWidget::event(e);
}

void CMonitorView::OnCloseAllDevices(std::uintptr_t wParam) {
  if (wParam != 2) return;
  const BusyGuard::Scope busy = busyGuard.Enter();
  // The worker may be inside a read on these handles or a publication into this view:
  // it ends first, as after Stop.
  if (worker.joinable()) EndRun();
  context.debug.Write("Close All\n");
  CloseDevices(table);
}

void CMonitorView::resizeEvent(QResizeEvent* e) {
  // The dynamic layout has already moved the controls and resized the chart.
  QWidget::resizeEvent(e);
  if (initialised) {
    chart->UpdateScale();
    chart->update();
  }
}

void CMonitorView::ShowPublished() {
  const std::optional<Statistics> latest = published.Take();
  if (!latest) return;
  char text[16];
  std::snprintf(text, sizeof text, "%d", latest->actual);
  actualText->setText(QString::fromLatin1(text));
  std::snprintf(text, sizeof text, "%d", latest->maximum);
  maxText->setText(QString::fromLatin1(text));
  std::snprintf(text, sizeof text, "%d", latest->minimum);
  minText->setText(QString::fromLatin1(text));
  chart->RequestRepaint();
}

}  // namespace lr51
