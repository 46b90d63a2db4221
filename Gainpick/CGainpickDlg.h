#pragma once
// Gainpick's only window: pick a stage, press Set; optionally stored as the stage the
// instrument starts with.

#include <QDialog>
#include <cstdint>

#include "shell/ToolContext.h"

class QCheckBox;
class QComboBox;
class QPushButton;

namespace lr51 {

class CSystemMenu;

inline constexpr int kIddGainpickDialog = 102;
inline constexpr int kIdcSet = 1000;
inline constexpr int kIdcStage = 1001;
inline constexpr int kIdcSetAsStartup = 1002;
inline constexpr int kIdsAboutGainpick = 101;

class CGainpickDlg : public QDialog {
  Q_OBJECT
 public:
  explicit CGainpickDlg(ToolContext& context, QWidget* parent = nullptr);
  ~CGainpickDlg() override;

  // The Set command: find the one instrument, read its configuration, set the stage
  // now and, with the box ticked, as the start-up stage.
  void Set();

  CSystemMenu& SystemMenu() { return *systemMenu; }

 private:
  void OnInitDialog();
  void OnSysCommand(int id);

  ToolContext& context;
  QPushButton* setButton = nullptr;
  QComboBox* stageList = nullptr;
  QCheckBox* startupBox = nullptr;
  CSystemMenu* systemMenu = nullptr;
};

}  // namespace lr51
