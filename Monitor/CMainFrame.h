#pragma once
// Monitor's main frame: menu bar, the dockable toolbar, the view as its only client and
// the close that lets the instrument go first.

#include <QMainWindow>

#include "shell/ToolContext.h"

class QToolBar;

namespace lr51 {

class CMonitorDoc;
class CMonitorView;

class CMainFrame final : public QMainWindow {
  Q_OBJECT

 public:
  // The context is borrowed and must outlive the frame.
  explicit CMainFrame(ToolContext& context, QWidget* parent = nullptr);
  ~CMainFrame() override;

  CMonitorView* View() const { return view; }
  CMonitorDoc* Document() const { return document; }

 public slots:
  void OnAppAbout();

 protected:
  void closeEvent(QCloseEvent* e) override;

 private:
  void CreateMenus();
  void CreateToolBar();

  CMonitorDoc* document = nullptr;
  CMonitorView* view = nullptr;
  QAction* aboutAction = nullptr;
  QAction* exitAction = nullptr;
  QToolBar* toolBar = nullptr;
};

}  // namespace lr51
