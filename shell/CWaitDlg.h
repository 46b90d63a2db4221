#pragma once
// The modeless please-wait window shown while a window waits for its worker to end.

#include <QDialog>

namespace lr51 {

inline constexpr int kIddWaitDerezarori = 311;   // no caption; icon 313, "Please Wait...."
inline constexpr int kIddWaitTallyscribe = 131;  // "Einen Moment...", one label

// Made from template 311 or 131, owned by `owner`, centred over it when shown. Enter and
// Escape do nothing here, and the window cannot be closed by the user: only the wait
// that opened it closes it. Any other template number gives an empty window.
class CWaitDlg : public QDialog {
  Q_OBJECT
 public:
  CWaitDlg(int templateId, QWidget* owner);
  ~CWaitDlg() override;

  // Shows the window modeless, centred over its owner.
  void Create();
  // Closes the window for good (the wait is over).
  void Finish();

 protected:
  bool event(QEvent* e) override;
  void closeEvent(QCloseEvent* e) override;
  // Centres the window over its owner.
  void OnInitDialog();
  // Consumes every key-down of Enter or Escape, which do nothing here: true when `e` is
  // consumed, false when it goes on to the normal dialog processing.
  bool PreTranslateMessage(QEvent* e);

 private:
  void CenterOverOwner();
  bool finishing = false;
};

}  // namespace lr51
