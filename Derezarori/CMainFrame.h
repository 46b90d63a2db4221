#pragma once
// Derezarori's main frame: the File menu, the toolbar, the status bar with the version
// pane, the view as its only client and the close that ends a run first.

#include <QMainWindow>

#include "shell/ToolContext.h"

class QLabel;
class QToolBar;

namespace lr51 {
class CDerezaroriDoc;
class CDerezaroriView;
}  // namespace lr51

namespace lr51::derezarori {

class CMainFrame final : public QMainWindow {
  Q_OBJECT

 public:
  // The context is borrowed and must outlive the frame.
  explicit CMainFrame(ToolContext& context, QWidget* parent = nullptr);
  ~CMainFrame() override;

  CDerezaroriView* View() const { return view; }
  CDerezaroriDoc* Document() const { return document; }

 protected:
  void closeEvent(QCloseEvent* e) override;

 private:
  void CreateMenus();
  void CreateToolBar();
  void CreateStatusBar();

  CDerezaroriDoc* document = nullptr;
  CDerezaroriView* view = nullptr;
  QToolBar* toolBar = nullptr;
};

}  // namespace lr51::derezarori
