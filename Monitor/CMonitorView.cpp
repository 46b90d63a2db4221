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
      context_(context),
      shared_{
          .table = table_,
          .appendPoint = [this](std::int32_t value) { chart_->AppendPoint(value); },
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
  if (worker_.joinable()) EndRun();
}

void CMonitorView::CreateControls() {
  const DialogUnits du = DialogUnits::Dialog();
  SizeDialog(this, du, kFormWidth, kFormHeight);
  formSize_ = size();
  layout_ = new CDynamicLayout(this);
  BuildForm<Kind>(kForm, du, *layout_, [this](const FormControl<Kind>& row) -> MadeControl {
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
        return {chart_ = new CGraph(this)};
      case Kind::kButton:
        return {resetButton_ = new QPushButton(text, this)};
    }
    return {nullptr};
  });

  amplificationBox_ = findChild<QComboBox*>(IdText(kAmplificationBox));
  deviceBox_ = findChild<QComboBox*>(IdText(kDeviceBox));
  actualText_ = findChild<QLabel*>(IdText(kActualText));
  minText_ = findChild<QLabel*>(IdText(kMinText));
  maxText_ = findChild<QLabel*>(IdText(kMaxText));

  for (const char* stage : kInitialStages) amplificationBox_->addItem(QString::fromUtf8(stage));
  amplificationBox_->setEnabled(false);
  // The user's pick, not a selection made by Connect, switches the instrument.
  connect(amplificationBox_, &QComboBox::activated, this, &CMonitorView::OnAmplificationChange);
  connect(resetButton_, &QPushButton::clicked, this, &CMonitorView::OnReset);
  layout_->Start();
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
    commands_[row.slot] = action;
  }
  UpdateCommands();
}

QAction* CMonitorView::CommandAction(int command) const {
  for (QAction* action : commands_) {
    if (action->data().toInt() == command) return action;
  }
  return nullptr;
}

QSize CMonitorView::sizeHint() const { return formSize_; }

void CMonitorView::UpdateCommands() {
  for (int i = 0; i < kCommandCount; ++i) commands_[i]->setEnabled(commandEnabled[i] == 1);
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
  amplificationBox_->setCurrentIndex(0);

  chart_->valueMax = 4095;
  chart_->UpdateScale();
  chart_->lineColor = ParseColor(QStringLiteral("#D224DBFF"));
  chart_->verticalGridCount = 10;
  chart_->horizontalGridCount = 10;
  chart_->verticalGridOn = true;
  chart_->horizontalGridOn = true;
  chart_->verticalGridColor = ParseColor(QStringLiteral("#aeaeae80"));
  chart_->horizontalGridColor = ParseColor(QStringLiteral("#aeaeae80"));
  chart_->SetAxisLabels(QStringLiteral("Frames"), QStringLiteral("Data"));
  chart_->xLabelBackColor = ParseColor(QStringLiteral("#CCFF00FF"));
  chart_->xLabelTextColor = ParseColor(QStringLiteral("#000000FF"));
  chart_->yLabelBackColor = ParseColor(QStringLiteral("#E900FFFF"));
  chart_->yLabelTextColor = ParseColor(QStringLiteral("#FFFFFFFF"));
  chart_->update();

  resetRequested.store(false);
  initialised = true;
  runFlags.fetch_and(0);
}

void CMonitorView::OnConnect() {
  const BusyGuard::Scope busy = busy_.Enter();
  if (!busy) return;  // Stop, Connect or close is at work, and decides what happens

  // The worker reads entry 0 of the table for every report, and FindDevices rewrites the
  // table: a run in progress is ended first and begun again afterwards, unless it found
  // the instrument gone meanwhile.
  bool resume = false;
  if (worker_.joinable()) {
    // Neither Start nor Stop while the run is ended to be begun again: a Stop pressed
    // meanwhile could not act and would be lost.
    commandEnabled[kStart] = 0;
    commandEnabled[kStop] = 0;
    UpdateCommands();
    resume = EndRun() == RunEnd::kStopped;
    // Closed meanwhile: the window is going, and neither reads the instrument again nor
    // begins a run that the close would only end.
    if (busy_.CloseAsked()) return;
  }

  const int count = FindDevices(context_.hid, table_);
  char line[40];
  std::snprintf(line, sizeof line, "Devicenumber: %d\n", count);
  context_.debug.Write(line);

  if (count == 0) {
    ReportMessage(
        context_, this,
        QStringLiteral("No Lumenrider51-K7 found on USB. Please check the USB connection."),
        QStringLiteral("No device"), true);
  } else if (count == 1) {
    ReadConfig(table_);  // a failed read leaves the record as it was
    deviceBox_->clear();
    deviceBox_->addItem(QString::fromStdString(SerialNumberText(table_.config.serialNumber)));
    deviceBox_->model()->sort(0);
    deviceBox_->setCurrentIndex(0);

    amplificationBox_->clear();
    for (std::uint16_t code : table_.config.stageCode) {
      char item[16];
      std::snprintf(item, sizeof item, "10^%d", AmplificationExponent(code));
      amplificationBox_->addItem(QString::fromLatin1(item));
    }
    ReadMeasurement(table_);
    const int index = AmplificationExponent(table_.lastAmplification) - 3;
    amplificationBox_->setCurrentIndex(index >= 0 && index < kStageCount ? index : -1);
    amplificationBox_->setEnabled(true);
    commandEnabled[kStart] = 1;
    UpdateCommands();
  } else {
    ReportMessage(context_, this,
                  QStringLiteral("Too many Lumenrider51K7-USB found. Please connect only one "
                                 "device at the same time."),
                  QStringLiteral("Too many devices"), true);
  }

  // Begun again only on the one instrument found: a table without one would answer
  // every read at once with a failure, counted as 0 as fast as the processor allows.
  if (resume && count == 1) StartRun();
}

void CMonitorView::OnStart() {
  const BusyGuard::Scope busy = busy_.Enter();
  if (!busy) return;
  StartRun();
}

void CMonitorView::StartRun() {
  // A worker that was started but has not set its running bit yet is still this run.
  if (HasMarks(runFlags, kRunning) || worker_.joinable()) return;
  if (!StartMeasureThread(context_, this, worker_, [this] { MeasureThread(&shared_); })) return;
  ShowRunCommands(true);
}

void CMonitorView::OnStop() {
  const BusyGuard::Scope busy = busy_.Enter();
  // Nothing runs, or its end is being awaited already.
  if (!busy || !worker_.joinable()) return;
  EndRun();
}

void CMonitorView::OnRunEnded() {
  // A new run may have begun since this word was sent; that one is not this call's to
  // end. A Stop, Connect or close at work ends the run itself (and Connect must then see
  // how it ended).
  if (!worker_.joinable() || runEnd.load() == RunEnd::kStopped) return;
  const BusyGuard::Scope busy = busy_.Enter();
  if (!busy) return;
  if (EndRun() == RunEnd::kGone) {
    ReportMessage(context_, this, QStringLiteral("The Lumenrider51-K7 was disconnected."),
                  QStringLiteral("No device"), true);
  }
}

RunEnd CMonitorView::EndRun() {
  SetMarks(runFlags, kStopRequested);
  // The worker may sit in a read for up to 1000 ms: the wait keeps dispatching, so the
  // window stays alive meanwhile; busy_ keeps the other commands out of it.
  WaitLoop([this] { return HasMarks(runFlags, kEnded); });
  worker_.join();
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
  const int selected = amplificationBox_->currentIndex();
  if (selected >= 0 && selected < kStageCount) {
    SetAmplification(table_.entries[0].measurementHandle, selected);
  }
}

bool CMonitorView::event(QEvent* e) {
  if (e->type() == kCloseAllDevicesEvent) {
    const std::uintptr_t wParam = static_cast<CloseAllDevicesEvent*>(e)->WParam();
    // Asked inside other work (a Stop waiting for the worker): the window closes once
    // that is over, and until then the frame stays as it is.
    if (wParam == 2 && busy_.DeferClose(window())) return true;
    OnCloseAllDevices(wParam);
    e->accept();
    return true;  // answers 0 in every case
  }
  return QWidget::event(e);
}

void CMonitorView::OnCloseAllDevices(std::uintptr_t wParam) {
  if (wParam != 2) return;
  const BusyGuard::Scope busy = busy_.Enter();
  // The worker may be inside a read on these handles or a publication into this view:
  // it ends first, as after Stop.
  if (worker_.joinable()) EndRun();
  context_.debug.Write("Close All\n");
  CloseDevices(table_);
}

void CMonitorView::resizeEvent(QResizeEvent* e) {
  // The dynamic layout has already moved the controls and resized the chart.
  QWidget::resizeEvent(e);
  if (initialised) {
    chart_->UpdateScale();
    chart_->update();
  }
}

void CMonitorView::ShowPublished() {
  const std::optional<Statistics> latest = published.Take();
  if (!latest) return;
  char text[16];
  std::snprintf(text, sizeof text, "%d", latest->actual);
  actualText_->setText(QString::fromLatin1(text));
  std::snprintf(text, sizeof text, "%d", latest->maximum);
  maxText_->setText(QString::fromLatin1(text));
  std::snprintf(text, sizeof text, "%d", latest->minimum);
  minText_->setText(QString::fromLatin1(text));
  chart_->RequestRepaint();
}

}  // namespace lr51
