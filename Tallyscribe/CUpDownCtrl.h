#pragma once
// A stand-alone up-down control: two arrow buttons that report a step of +1 or -1
// before it is applied, for a field the control is not attached to. The arrow keys act
// on it while it has the focus.

#include <QWidget>

class QToolButton;

namespace lr51 {

class CUpDownCtrl : public QWidget {
  Q_OBJECT
 public:
  explicit CUpDownCtrl(QWidget* parent = nullptr);

  // The range the control's own position moves in; the handler of DeltaPos decides
  // what a step does to the field it serves.
  void SetRange(int lower, int upper);
  int Lower() const { return lowest; }
  int Upper() const { return highest; }

  QToolButton* UpButton() const { return upButton; }
  QToolButton* DownButton() const { return downButton; }

 signals:
  // A step the user asked for: +1 (up) or -1 (down).
  void DeltaPos(int step);

 protected:
  void keyPressEvent(QKeyEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;

 private:
  QToolButton* upButton;
  QToolButton* downButton;
  int lowest = 0;
  int highest = 100;
};

}  // namespace lr51
