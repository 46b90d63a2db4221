#include "Tallyscribe/CUpDownCtrl.h"

#include <QKeyEvent>
#include <QToolButton>

namespace lr51 {

namespace {

QToolButton* MakeArrow(QWidget* parent, Qt::ArrowType arrow) {
  auto* button = new QToolButton(parent);
  button->setArrowType(arrow);
  button->setAutoRepeat(true);  // held down, it keeps stepping as an up-down does
  button->setFocusPolicy(Qt::NoFocus);
  return button;
}

}  // namespace

CUpDownCtrl::CUpDownCtrl(QWidget* parent)
    : QWidget(parent),
      upButton(MakeArrow(this, Qt::UpArrow)),
      downButton(MakeArrow(this, Qt::DownArrow)) {
  setFocusPolicy(Qt::StrongFocus);
  connect(upButton, &QToolButton::clicked, this, [this] { emit DeltaPos(+1); });
  connect(downButton, &QToolButton::clicked, this, [this] { emit DeltaPos(-1); });
}

void CUpDownCtrl::SetRange(int lower, int upper) {
  lowest = lower;
  highest = upper;
}

void CUpDownCtrl::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_Up) {
    emit DeltaPos(+1);
  } else if (e->key() == Qt::Key_Down) {
    emit DeltaPos(-1);
  } else {
    QWidget::keyPressEvent(e);
  }
}

void CUpDownCtrl::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  const int upper = height() / 2;
  upButton->setGeometry(0, 0, width(), upper);
  downButton->setGeometry(0, upper, width(), height() - upper);
}

}  // namespace lr51
