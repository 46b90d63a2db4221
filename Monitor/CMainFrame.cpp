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
  document = new CMonitorDoc(this);
  view = new CMonitorView(context, this);
  setCentralWidget(view);
  CreateMenus();
  CreateToolBar();
  view->OnInitialUpdate();
}

CMainFrame::~CMainFrame() {
  // The view goes first, while the frame is whole: it may still have to wait for its
  // worker, dispatching events meanwhile.
  delete takeCentralWidget();
}

void CMainFrame::CreateMenus() {
  exitAction = new QAction(QStringLiteral("&Exit"), this);
  exitAction->setObjectName(QString::number(kExitCommand));
  exitAction->setData(kExitCommand);
  exitAction->setShortcuts(QKeySequence::Quit);
  connect(exitAction, &QAction::triggered, this, &QWidget::close);

  aboutAction = new QAction(CommandIcon(kAboutCommand), QStringLiteral("&About"), this);
  aboutAction->setObjectName(QString::number(kAboutCommand));
  aboutAction->setData(kAboutCommand);
  // String 57664: no status line text, the tooltip after the first line feed.
  aboutAction->setToolTip(QString::fromUtf8(kAboutString).section(QLatin1Char('\n'), 1, 1));
  connect(aboutAction, &QAction::triggered, this, &CMainFrame::OnAppAbout);

  QMenu* file = menuBar()->addMenu(QStringLiteral("&File"));
  file->addAction(exitAction);
  QMenu* help = menuBar()->addMenu(QStringLiteral("&Help"));
  help->addAction(aboutAction);
}

void CMainFrame::CreateToolBar() {
  toolBar = new QToolBar(QString::fromUtf8(kToolbarTitle), this);
  toolBar->setObjectName(QString::number(kToolbarResource));
  toolBar->setIconSize(QSize(kToolbarButtonPixels, kToolbarButtonPixels));
  toolBar->setMovable(true);
  toolBar->setFloatable(true);
  toolBar->setAllowedAreas(Qt::AllToolBarAreas);
  for (int command : {kConnectCommand, kStartCommand, kStopCommand}) {
    toolBar->addAction(view->CommandAction(command));
  }
  toolBar->addAction(aboutAction);
  addToolBar(Qt::TopToolBarArea, toolBar);
}

void CMainFrame::OnAppAbout() {
  CAboutDlg about(ToolId::kMonitor, this);
  about.exec();
}

void CMainFrame::closeEvent(QCloseEvent* e) {
  // The view ends a running measurement and closes the instrument's handles before the
  // frame, the view and the chart go. A view inside other work closes the frame itself
  // once that is over.
  if (!SendCloseAllDevices(view)) {
    e->ignore();
    return;
  }
  QMainWindow::closeEvent(e);
}

}  // namespace lr51
