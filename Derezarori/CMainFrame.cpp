#include "Derezarori/CMainFrame.h"

#include <QAction>
#include <QCloseEvent>
#include <QKeySequence>
#include <QLabel>
#include <QMenuBar>
#include <QStatusBar>
#include <QToolBar>

#include "Derezarori/CDerezaroriDoc.h"
#include "Derezarori/CDerezaroriView.h"
#include "Derezarori/DerezaroriIds.h"
#include "shell/CVersionInfo.h"
#include "shell/CloseAllDevices.h"
#include "shell/ProgramIcon.h"

namespace lr51::derezarori {

CMainFrame::CMainFrame(ToolContext& context, QWidget* parent) : QMainWindow(parent) {
  setObjectName(QString::number(kIdrMainFrame));
  // String 57344, never followed by a document name.
  setWindowTitle(QString::fromUtf8(kTitle));
  document = new CDerezaroriDoc(this);
  view = new CDerezaroriView(context, this);
  setCentralWidget(view);
  CreateMenus();
  CreateToolBar();
  CreateStatusBar();
  view->OnInitialUpdate();
}

CMainFrame::~CMainFrame() {
  // The view goes first, while the frame is whole: it ends a run still going.
  delete takeCentralWidget();
}

void CMainFrame::CreateMenus() {
  auto* exitAction = new QAction(QStringLiteral("&Exit"), this);
  exitAction->setObjectName(QString::number(kExitCommand));
  exitAction->setData(kExitCommand);
  exitAction->setShortcuts(QKeySequence::Quit);
  connect(exitAction, &QAction::triggered, this, &QWidget::close);

  QMenu* file = menuBar()->addMenu(QStringLiteral("&File"));
  file->setObjectName(QString::number(kMenuResource));
  file->addAction(view->CommandAction(kNewCommand));
  file->addAction(view->CommandAction(kSaveCommand));
  file->addSeparator();
  file->addAction(exitAction);
}

void CMainFrame::CreateToolBar() {
  toolBar = new QToolBar(QString::fromUtf8(kToolbarTitle), this);
  toolBar->setObjectName(QString::number(kToolbarResource));
  toolBar->setIconSize(QSize(kToolbarButtonPixels, kToolbarButtonPixels));
  toolBar->addAction(view->CommandAction(kNewCommand));
  toolBar->addAction(view->CommandAction(kSaveCommand));
  toolBar->addSeparator();
  for (int command : {kConnectCommand, kRunCommand, kStopCommand}) {
    toolBar->addAction(view->CommandAction(command));
  }
  addToolBar(Qt::TopToolBarArea, toolBar);
}

void CMainFrame::CreateStatusBar() {
  // The message pane shows the idle text; a command's prompt covers it while it is shown.
  auto* messagePane = new QLabel(QString::fromUtf8(kIdleText), this);
  messagePane->setObjectName(QString::number(kIdleString));
  statusBar()->addWidget(messagePane, 1);
  auto* versionPane = new QLabel(QString::fromUtf8(kVersionPaneString), this);
  versionPane->setObjectName(QString::number(kVersionPane));
  statusBar()->addPermanentWidget(versionPane);
  versionPane->setText(CVersionInfo().VersionText());
  statusBar()->repaint();
}

void CMainFrame::closeEvent(QCloseEvent* e) {
  // A run still going ends, and its thread is awaited, before the frame and the view go.
  // A view inside other work closes the frame itself once that is over.
  if (!SendCloseAllDevices(view)) {
    e->ignore();
    return;
  }
  QMainWindow::closeEvent(e);
}

}  // namespace lr51::derezarori
