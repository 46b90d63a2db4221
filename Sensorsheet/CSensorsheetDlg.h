#pragma once
// Sensorsheet's only window: the Search button and the tree of what the instrument
// stores about itself, refreshed by itself about a second after an instrument arrives.

#include <QDialog>
#include <chrono>
#include <memory>
#include <string>

#include "devicelib/DeviceInfoTree.h"
#include "shell/BusyGuard.h"
#include "shell/ToolContext.h"

class QPushButton;
class QSocketNotifier;
class QTreeWidget;

namespace lr51 {

inline constexpr int kIddSensorsheetDialog = 102;
inline constexpr int kIdcSearch = 1001;
inline constexpr int kIdcDeviceTree = 1002;

// The instrument needs a moment after its interfaces arrive before it answers.
inline constexpr std::chrono::milliseconds kArrivalDelay{1000};

class CSensorsheetDlg : public QDialog {
  Q_OBJECT
 public:
  explicit CSensorsheetDlg(ToolContext& context, QWidget* parent = nullptr);
  ~CSensorsheetDlg() override;

  // The Search command: find the one instrument, read it and rebuild the tree.
  void Search();

 private:
  void OnInitDialog();
  void OnArrivalsReadable();
  void OnArrival(const std::u16string& interfaceName);
  void AwaitArrivalDelay();
  void OnArrivalDelayOver();
  void ShowTree(const DeviceInfoItem& root);

  ToolContext& context;
  QPushButton* searchButton = nullptr;
  QTreeWidget* tree = nullptr;
  std::unique_ptr<ArrivalSource> arrivals;  // kept until the window goes
  // Declared after the source so that it stops watching before the source closes.
  std::unique_ptr<QSocketNotifier> arrivalNotifier;
  bool arrivalWaiting = false;  // an arrival's Search is due once the delay is over
  // Held by Search: its message boxes dispatch events, and a Search must not run inside
  // another.
  BusyGuard busyGuard;
};

}  // namespace lr51
