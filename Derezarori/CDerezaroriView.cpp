#include "Derezarori/CDerezaroriView.h"

#include <QAction>
#include <QComboBox>
#include <QFileInfo>
#include <QHeaderView>
#include <QKeySequence>
#include <QLabel>
#include <QResizeEvent>
#include <QScrollBar>
#include <QTimer>
#include <algorithm>
#include <bit>

#include "Derezarori/CHistogramListModel.h"
#include "Derezarori/COwnListCtrl.h"
#include "Derezarori/CommandIcons.h"
#include "Derezarori/DerezaroriIds.h"
#include "Derezarori/HistogramDisplay.h"
#include "Derezarori/HistogramExport.h"
#include "Derezarori/HistogramText.h"
#include "chart/ArgbColor.h"
#include "chart/CGraph.h"
#include "devicelib/MeasurementChannel.h"
#include "devicelib/ParameterChannel.h"
#include "devicelib/ShownForms.h"
#include "shell/CDynamicLayout.h"
#include "shell/CLineFile.h"
#include "shell/CWaitDlg.h"
#include "shell/CloseAllDevices.h"
#include "shell/DialogUnits.h"
#include "shell/FormTemplate.h"
#include "shell/StartMeasureThread.h"
#include "shell/WaitLoop.h"

namespace lr51 {
namespace {

using namespace derezarori;

enum class Kind { kChart, kDropDown, kLabel, kList };

// Form 101 in the order of its template (which is also the tab order).
constexpr FormControl<Kind> kForm[] = {
    {Kind::kChart, kChartControl, "", 242, 7, 363, 220, {0, 0, 100, 100}, true},
    {Kind::kDropDown, kDeviceBox, "", 54, 230, 80, 30, {0, 100, 0, 0}, false},
    {Kind::kLabel, 0, "Device", 7, 230, 19, 12, {0, 100, 0, 0}, false},
    {Kind::kDropDown, kAmplificationBox, "", 55, 244, 56, 30, {0, 100, 0, 0}, true},
    {Kind::kLabel, 0, "Amplification", 8, 244, 41, 12, {0, 100, 0, 0}, true},
    {Kind::kList, kListControl, "", 7, 7, 229, 220, {0, 0, 0, 100}, true},
    {Kind::kLabel, kStartTimeText, "", 459, 231, 146, 12, {100, 100, 0, 0}, true},
    {Kind::kLabel, 0, "Start", 434, 231, 22, 12, {100, 100, 0, 0}, true},
    {Kind::kLabel, kDataCountText, "", 502, 244, 103, 12, {100, 100, 0, 0}, true},
    {Kind::kLabel, 0, "Data Count", 455, 244, 43, 12, {100, 100, 0, 0}, true},
};

// The save dialog's filter in Qt's notation; "All Files" matches names without a dot too.
constexpr char kSaveFilter[] = "CSV (*.csv);;All Files (*)";
constexpr char kSaveExtension[] = "csv";

QString IdText(int id) { return QString::number(id); }
QString Latin1(const std::string& text) {
  return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

// The column's width: its width in the system's dialog font, scaled to the font used here
// and never narrower than the widest text the column can hold (the dialog font's metrics
// are not the system's, so a scaled width alone could cut a time stamp short).
int ColumnWidth(const QTableView& list, int column) {
  static constexpr const char* kWidest[] = {"65535", "4294967295", "00.00.0000 00:00:00 000",
                                            "100.000"};
  constexpr int kCellMargin = 12;
  const int scaled = (kColumnWidths[column] * DialogUnits::Dialog().BaseX() + kReferenceBaseX / 2) /
                     kReferenceBaseX;
  const int text = list.fontMetrics().horizontalAdvance(QString::fromLatin1(kWidest[column]));
  return std::max(scaled, text + kCellMargin);
}

void SplitCommandString(QAction* action, const char* entry, const char* menuText) {
  // Status-bar prompt before the first line feed, tooltip after it.
  const QStringList parts = QString::fromUtf8(entry).split(QLatin1Char('\n'));
  action->setStatusTip(parts.value(0));
  action->setToolTip(parts.value(1));
  action->setText(menuText != nullptr ? QString::fromUtf8(menuText) : parts.value(1));
}

}  // namespace

CDerezaroriView::CDerezaroriView(ToolContext& context, QWidget* parent)
    : QWidget(parent), context(context), histogram(context.clock) {
  setObjectName(IdText(kFormTemplate));
  CreateControls();
  CreateCommands();
  redrawTimer = new QTimer(this);
  redrawTimer->setObjectName(IdText(kRedrawTimer));
  redrawTimer->setInterval(kRedrawPeriod);
  connect(redrawTimer, &QTimer::timeout, this, [this] { OnTimer(kRedrawTimer); });
}

CDerezaroriView::~CDerezaroriView() {
  // Normally Stop or the frame's close has ended the run. HistogramThread never waits for
  // this thread, so here the end is awaited without dispatching: at most one read long.
  redrawTimer->stop();
  if (worker.joinable()) {
    stopRequested.store(true);
    worker.join();
  }
  histogram.Clear();
  CloseDevices(deviceTable);
}

void CDerezaroriView::CreateControls() {
  const DialogUnits du = DialogUnits::Dialog();
  SizeDialog(this, du, kFormWidth, kFormHeight);
  formSize = size();
  dynamicLayout = new CDynamicLayout(this);
  BuildForm<Kind>(kForm, du, *dynamicLayout, [this](const FormControl<Kind>& row) -> MadeControl {
    switch (row.kind) {
      case Kind::kChart:
        return {chart = new CGraph(this)};
      case Kind::kDropDown: {
        auto* box = new QComboBox(this);
        box->setEnabled(false);
        return {box, FormFit::kNaturalHeight};
      }
      case Kind::kLabel: {
        auto* label = new QLabel(QString::fromUtf8(row.text), this);
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        return {label, FormFit::kWidenToText};
      }
      case Kind::kList:
        return {list = new COwnListCtrl(this)};
    }
    return {nullptr};
  });
  deviceBox = findChild<QComboBox*>(IdText(kDeviceBox));
  amplificationBox = findChild<QComboBox*>(IdText(kAmplificationBox));
  startTimeText = findChild<QLabel*>(IdText(kStartTimeText));
  dataCountText = findChild<QLabel*>(IdText(kDataCountText));

  model = new CHistogramListModel(this);
  list->setModel(model);
  // The user's pick, not a selection made by Connect, switches the instrument.
  connect(amplificationBox, &QComboBox::activated, this, &CDerezaroriView::OnAmplificationChange);
  dynamicLayout->Start();
}

void CDerezaroriView::CreateCommands() {
  struct CommandRow {
    Command slot;
    int id;
    const char* entry;
    const char* menuText;  // the menu item's own text, where the command is in the menu
    void (CDerezaroriView::*handler)();
    // The desktop's key for the command, where it has one.
    QKeySequence::StandardKey key;
  };
  const CommandRow rows[] = {
      {kNew, kNewCommand, kNewString, "New", &CDerezaroriView::OnNew, QKeySequence::New},
      {kSave, kSaveCommand, kSaveString, "Save", &CDerezaroriView::OnSave, QKeySequence::Save},
      {kConnect, kConnectCommand, kConnectString, nullptr, &CDerezaroriView::OnConnect,
       QKeySequence::UnknownKey},
      {kRun, kRunCommand, kRunString, nullptr, &CDerezaroriView::OnRun, QKeySequence::UnknownKey},
      {kStop, kStopCommand, kStopString, nullptr, &CDerezaroriView::OnStop,
       QKeySequence::UnknownKey},
  };
  for (const CommandRow& row : rows) {
    auto* action = new QAction(CommandIcon(row.id), QString(), this);
    action->setObjectName(IdText(row.id));
    action->setData(row.id);
    action->setShortcuts(row.key);
    SplitCommandString(action, row.entry, row.menuText);
    connect(action, &QAction::triggered, this, row.handler);
    commands[row.slot] = action;
  }
  SetCommands(false, false, false, false, false);
}

QAction* CDerezaroriView::CommandAction(int command) const {
  for (QAction* action : commands) {
    if (action->data().toInt() == command) return action;
  }
  return nullptr;
}

QSize CDerezaroriView::sizeHint() const { return formSize; }

void CDerezaroriView::SetCommands(bool newOn, bool saveOn, bool connectOn, bool runOn,
                                  bool stopOn) {
  commandEnabled = {newOn, saveOn, connectOn, runOn, stopOn};
  UpdateCommands();
}

void CDerezaroriView::UpdateCommands() {
  for (int i = 0; i < kCommandCount; ++i) commands[i]->setEnabled(commandEnabled[i]);
}

void CDerezaroriView::OnInitialUpdate() {
  if (QWidget* frame = window(); frame != this) frame->adjustSize();

  SetCommands(true, true, true, false, false);

  chart->valueMax = kInitialValueMax;
  chart->UpdateScale();
  chart->lineColor = ParseColor(QStringLiteral("#D224DBFF"));
  chart->verticalGridCount = 10;
  chart->verticalGridOn = true;
  chart->verticalGridColor = ParseColor(QStringLiteral("#aeaeae80"));
  chart->horizontalGridCount = 10;
  chart->horizontalGridOn = true;
  chart->horizontalGridColor = ParseColor(QStringLiteral("#aeaeae80"));
  chart->SetAxisLabels(QStringLiteral("Value"), QStringLiteral("Count"));
  chart->xLabelBackColor = ParseColor(QStringLiteral("#CCFF00FF"));
  chart->xLabelTextColor = ParseColor(QStringLiteral("#000000FF"));
  chart->yLabelBackColor = ParseColor(QStringLiteral("#E900FFFF"));
  chart->yLabelTextColor = ParseColor(QStringLiteral("#FFFFFFFF"));
  chart->drawDots = true;
  chart->update();

  // Grid lines and whole-row selection; the item view is double-buffered by itself.
  list->setShowGrid(true);
  list->setSelectionBehavior(QAbstractItemView::SelectRows);
  for (int c = 0; c < CHistogramListModel::kColumnCount; ++c) {
    list->setColumnWidth(c, ColumnWidth(*list, c));
  }
  SetListDrawing(true);
  RepaintList();

  initialised = true;
}

void CDerezaroriView::OnConnect() {
  const BusyGuard::Scope busy = busyGuard.Enter();
  if (!busy) return;
  deviceBox->clear();
  if (FindDevices(context.hid, deviceTable) == 0) {
    context.messages.Show(this, QStringLiteral("No Lumenrider51-K7 found"),
                          QStringLiteral("Device Error"), MessageIcon::kError);
    return;
  }
  ReadConfig(deviceTable);  // a failed read leaves the record as it was

  amplificationBox->clear();
  for (std::uint16_t code : deviceTable.config.stageCode) {
    amplificationBox->addItem(Latin1(StageText(code)));
  }
  deviceBox->addItem(Latin1(SerialNumberText(deviceTable.config.serialNumber)));
  deviceBox->setCurrentIndex(0);

  ReadMeasurement(deviceTable);
  // Bit 2 of the code is stage 0, bit 7 stage 5; a failed read (code 0) selects nothing.
  const int stage = std::bit_width(static_cast<unsigned>(deviceTable.lastAmplification)) - 1 - 2;
  amplificationBox->setCurrentIndex(stage >= 0 && stage < kStageCount ? stage : -1);

  amplificationBox->setEnabled(true);
  deviceBox->setEnabled(true);
  commandEnabled[kRun] = true;
  commandEnabled[kStop] = false;
  UpdateCommands();
}

void CDerezaroriView::OnAmplificationChange(int index) {
  // HistogramThread may be reading on the same interface; the write does not wait for it.
  if (index >= 0 && index < kStageCount) {
    SetAmplification(deviceTable.entries[0].measurementHandle, index);
  }
}

void CDerezaroriView::OnRun() {
  const BusyGuard::Scope busy = busyGuard.Enter();
  if (!busy || measuring || worker.joinable()) return;
  const QString previousStart = startTimeText->text();
  startTimeText->setText(Latin1(StartTimeText(context.clock.Now())));

  stopRequested.store(false);
  threadFinished.store(false);
  runCount.store(0);  // the thread starts from 0 too; no tick shows the last run's count
  if (!StartMeasureThread(context, this, worker, [this] { HistogramThread(this); })) {
    // Without a thread no run is active: the view stays connected and idle, so Stop
    // is never offered to wait for an end that cannot come.
    startTimeText->setText(previousStart);
    return;
  }
  SetCommands(false, false, false, false, true);
  redrawTimer->start();
  measuring = true;
}

void CDerezaroriView::OnStop() {
  const BusyGuard::Scope busy = busyGuard.Enter();
  // Stop pressed again while the end is awaited has nothing to add.
  if (!busy || !measuring || !worker.joinable()) return;
  EndRun();
}

void CDerezaroriView::EndRun() {
  stopRequested.store(true);
  WaitWithWindow(this, kIddWaitDerezarori, [this] { return threadFinished.load(); });
  FinishRun();
}

RunEnd CDerezaroriView::FinishRun() {
  worker.join();
  stopRequested.store(false);
  threadFinished.store(false);
  redrawTimer->stop();
  measuring = false;
  SetCommands(true, true, true, true, false);

  // The readings binned after the last tick belong to the run as well: list, chart and
  // export show the whole histogram, and the list is left drawn.
  Rebuild();
  SetListDrawing(true);
  RepaintList();
  chart->update();
  return runEnd;
}

void CDerezaroriView::OnNew() {
  histogram.Clear();
  chart->ClearPoints();
  chart->update();
  model->Clear();
}

void CDerezaroriView::OnTimer(int id) {
  if (id != kRedrawTimer) return;
  // A thread that has finished while no Stop is at work ended its run by itself (the
  // instrument is gone, an unplug): the run ends here as by Stop, with the last read
  // counted as its 0. Inside a Stop's wait the ticks only redraw: the Stop ends the run.
  if (!busyGuard.Busy() && worker.joinable() && threadFinished.load()) {
    const BusyGuard::Scope busy = busyGuard.Enter();
    if (FinishRun() == RunEnd::kGone) {
      context.messages.Show(this, QStringLiteral("The Lumenrider51-K7 was disconnected."),
                            QStringLiteral("Device Error"), MessageIcon::kError);
    }
    return;
  }
  QScrollBar* scroll = list->verticalScrollBar();
  const int position = scroll->value();
  if (redrawTicks > kQuietTicks) {
    SetListDrawing(true);
    scroll->setValue(position);
    RepaintList();
    redrawTicks = 0;
    SetListDrawing(false);
  } else if (redrawTicks == 0) {
    SetListDrawing(false);
  }
  Rebuild();
  // A rebuild with new rows must not move the user's place in the list.
  scroll->setValue(position);
  chart->update();
  ++redrawTicks;
}

void CDerezaroriView::Rebuild() {
  // The selected row follows its value through a rebuild that adds rows before it.
  int selectedValue = -1;
  if (const QModelIndexList selected = list->selectionModel()->selectedRows();
      !selected.isEmpty()) {
    selectedValue = model->Rows()[static_cast<std::size_t>(selected.front().row())].value;
  }
  const ShownHistogram shown = ShowHistogram(histogram, runCount, *model, *chart, scratch);
  if (selectedValue >= 0 && !list->selectionModel()->hasSelection()) {
    const int row = model->RowOfValue(static_cast<std::uint16_t>(selectedValue));
    if (row >= 0) {
      list->selectionModel()->setCurrentIndex(
          model->index(row, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }
  }
  dataCountText->setText(Latin1(UnsignedText(shown.runCount)));
  const std::int32_t valueMax = NextValueMax(chart->valueMax, shown.largestCount);
  if (valueMax != chart->valueMax) {
    chart->valueMax = valueMax;
    chart->UpdateScale();
  }
}

void CDerezaroriView::SetListDrawing(bool on) { list->setUpdatesEnabled(on); }

void CDerezaroriView::RepaintList() {
  list->viewport()->update();
  list->repaint();
}

void CDerezaroriView::OnSave() {
  const BusyGuard::Scope busy = busyGuard.Enter();
  if (!busy) return;
  if (model->rowCount() == 0) {
    context.messages.Show(this, QStringLiteral("No data available"), QStringLiteral("Data Error"),
                          MessageIcon::kError);
    return;
  }
  SaveFileRequest request;
  request.filter = QString::fromUtf8(kSaveFilter);
  request.defaultExtension = QString::fromUtf8(kSaveExtension);
  request.proposedName = lastSaveName;
  // The table is appended to a file that exists: nothing is overwritten, so nothing to
  // confirm; and a new name is accepted, since the file is created when missing.
  request.confirmOverwrite = false;
  const std::optional<QString> path = context.files.SaveFileName(this, request);
  if (!path) return;
  SaveTable(*path);
}

void CDerezaroriView::SaveTable(const QString& path) {
  CLineFile file;
  file.fileName = path;
  const int opened = file.Open();
  const TableExport written = ExportTable(file, *model);
  const bool closed = file.Close();
  lastSaveName = QFileInfo(path).fileName();

  if (opened != 1) {
    // The table is appended to a regular file of this user's, never through a link: the
    // reason says which of these the chosen name is not.
    context.messages.Show(
        this, QStringLiteral("The file could not be opened:\n") + path + u'\n' + file.OpenProblem(),
        QStringLiteral("File error"), MessageIcon::kError);
  } else if (!written.complete || !closed) {
    // The file keeps whole lines only; what is missing is the end of this table.
    context.messages.Show(this,
                          QStringLiteral("The table could not be written completely:\n") + path,
                          QStringLiteral("File error"), MessageIcon::kError);
  } else {
    context.messages.Show(this, path, QStringLiteral("File Saved"), MessageIcon::kInformation);
  }
}

bool CDerezaroriView::event(QEvent* e) {
  if (e->type() == kCloseAllDevicesEvent) {
    if (static_cast<CCloseAllDevicesEvent*>(e)->WParam() == 2) {
      // Asked inside other work (a Stop waiting for the thread): the window closes once
      // that is over, and until then the frame stays as it is.
      if (busyGuard.DeferClose(window())) return true;
      // The window is going: a run still active ends as by Stop before the table and
      // the histogram go with the view.
      const BusyGuard::Scope busy = busyGuard.Enter();
      if (measuring) EndRun();
    }
    e->accept();
    return true;
  }
  return QWidget::event(e);
}

void CDerezaroriView::resizeEvent(QResizeEvent* e) {
  // The dynamic layout has already moved the controls and resized the chart.
  QWidget::resizeEvent(e);
  if (initialised) {
    chart->UpdateScale();
    chart->update();
    SetListDrawing(true);
    RepaintList();
  }
}

}  // namespace lr51
