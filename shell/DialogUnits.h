#pragma once
// Dialog templates are placed in dialog units: a quarter of the dialog font's average
// character width across, an eighth of its height down.

#include <QFont>
#include <QRect>

class QWidget;

namespace lr51 {

// The dialog font: 8 pt of the system's sans-serif family (the stand-in for
// "MS Shell Dlg" 8 pt).
QFont DialogFont();

class DialogUnits {
 public:
  // Base units in pixels: the average character width and the character height.
  DialogUnits(int baseX, int baseY);
  // Base units of `font`, measured as the window system measures its dialog font: the
  // width of "A".."Z" "a".."z" over 52 (rounded), and the font's height. Needs the
  // QApplication.
  static DialogUnits FromFont(const QFont& font);
  // Base units of DialogFont().
  static DialogUnits Dialog();

  int BaseX() const { return baseX_; }
  int BaseY() const { return baseY_; }

  int X(int du) const;  // du * baseX / 4, rounded
  int Y(int du) const;  // du * baseY / 8, rounded
  QRect Rect(int x, int y, int cx, int cy) const;
  QSize Size(int cx, int cy) const;

 private:
  int baseX_;
  int baseY_;
};

// Places `control` at the dialog-unit rectangle of its template.
void PlaceControl(QWidget* control, const DialogUnits& units, int x, int y, int cx, int cy);

// Gives `dialog` the dialog font and the client size cx by cy of its template.
void SizeDialog(QWidget* dialog, const DialogUnits& units, int cx, int cy);

}  // namespace lr51
