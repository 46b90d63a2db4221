#include "Monitor/CMainFrame.h"

#include <QAction>
#include <QCloseEvent>
#include <QKeySequence>
#include <QMenuBar>
#include <QToolBar>

#include "Monitor/CMonitorDoc.h"
#include "Monitor/CMonitorView.h"
#include "Monitor/CommandIcons.h"
#include "Monitor/MonitorIds.h"
#include "shell/CAboutDlg.h"
#include "shell/CloseAllDevices.h"
#include "shell/ProgramIcon.h"

namespace lr51 {

using namespace monitor;

CMainFrame::CMainFrame(ToolContext& context, QWidget* parent) : QMainWindow(parent) {
  setObjectName(QString::number(kIdrMainFrame));
  // String 57344, never followed by a document name.
  setWindowTitle(QString::fromUtf8(kTitle));
  document_ = new CMonitorDoc(this);
  view_ = new CMonitorView(context, this);
  setCentralWidget(view_);
  CreateMenus();
  CreateToolBar();
  view_->OnInitialUpdate();
}

CMainFrame::~CMainFrame() {
  // The view goes first, while the frame is whole: it may still have to wait for its
  // worker, dispatching events meanwhile.
  delete takeCentralWidget();
}

void CMainFrame::CreateMenus() {
  exitAction_ = new QAction(QStringLiteral("&Exit"), this);
  exitAction_->setObjectName(QString::number(kExitCommand));
  exitAction_->setData(kExitCommand);
  exitAction_->setShortcuts(QKeySequence::Quit);
  connect(exitAction_, &QAction::triggered, this, &QWidget::close);

  aboutAction_ = new QAction(CommandIcon(kAboutCommand), QStringLiteral("&About"), this);
  aboutAction_->setObjectName(QString::number(kAboutCommand));
  aboutAction_->setData(kAboutCommand);
  // String 57664: no status line text, the tooltip after the first line feed.
  aboutAction_->setToolTip(QString::fromUtf8(kAboutString).section(QLatin1Char('\n'), 1, 1));
  connect(aboutAction_, &QAction::triggered, this, &CMainFrame::OnAppAbout);

  QMenu* file = menuBar()->addMenu(QStringLiteral("&File"));
  file->addAction(exitAction_);
  QMenu* help = menuBar()->addMenu(QStringLiteral("&Help"));
  help->addAction(aboutAction_);
}

void CMainFrame::CreateToolBar() {
  toolBar_ = new QToolBar(QString::fromUtf8(kToolbarTitle), this);
  toolBar_->setObjectName(QString::number(kToolbarResource));
  toolBar_->setIconSize(QSize(kToolbarButtonPixels, kToolbarButtonPixels));
  toolBar_->setMovable(true);
  toolBar_->setFloatable(true);
  toolBar_->setAllowedAreas(Qt::AllToolBarAreas);
  for (int command : {kConnectCommand, kStartCommand, kStopCommand}) {
    toolBar_->addAction(view_->CommandAction(command));
  }
  toolBar_->addAction(aboutAction_);
  addToolBar(Qt::TopToolBarArea, toolBar_);
}

void CMainFrame::OnAppAbout() {
  CAboutDlg about(ToolId::kMonitor, this);
  about.exec();
}

void CMainFrame::closeEvent(QCloseEvent* e) {
  // The view ends a running measurement and closes the instrument's handles before the
  // frame, the view and the chart go. A view inside other work closes the frame itself
  // once that is over.
  if (!SendCloseAllDevices(view_)) {
    e->ignore();
    return;
  }
  QMainWindow::closeEvent(e);
}

}  // namespace lr51
