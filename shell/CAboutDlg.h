#pragma once
// The about box of a tool (template 100): the program icon at the upper left, the
// tool's texts and an OK button. Monitor's shows the program file's version in label
// 1016 ("Version: " followed by the version text).

#include <QDialog>

#include "shell/ToolId.h"

class QLabel;

namespace lr51 {

inline constexpr int kIddAboutBox = 100;
inline constexpr int kIdcVersionLabel = 1016;  // Monitor only

class CAboutDlg : public QDialog {
  Q_OBJECT
 public:
  // Sensorsheet has no about box; asked for one, it gets Derezarori's layout with its
  // own name.
  explicit CAboutDlg(ToolId tool, QWidget* parent = nullptr);

  ToolId Tool() const { return tool; }

 protected:
  void showEvent(QShowEvent* e) override;

 private:
  void OnInitDialog();
  ToolId tool;
  QLabel* versionLabel = nullptr;
  bool initialised = false;
};

}  // namespace lr51
