#include "shell/DialogUnits.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QWidget>

namespace lr51 {
namespace {

// du * base / divisor rounded half away from zero, as the window system's MulDiv rounds.
int Scale(int du, int base, int divisor) {
  const long long product = static_cast<long long>(du) * base;
  const long long half = divisor / 2;
  return static_cast<int>(product >= 0 ? (product + half) / divisor
                                       : -((-product + half) / divisor));
}

}  // namespace

QFont DialogFont() {
  QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
  font.setStyleHint(QFont::SansSerif);
  font.setPointSize(8);
  return font;
}

DialogUnits::DialogUnits(int baseX, int baseY) : baseX_(baseX), baseY_(baseY) {}

DialogUnits DialogUnits::FromFont(const QFont& font) {
  const QFontMetrics metrics(font);
  const int width = metrics.horizontalAdvance(
      QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
  return DialogUnits((width / 26 + 1) / 2, metrics.height());
}

DialogUnits DialogUnits::Dialog() { return FromFont(DialogFont()); }

int DialogUnits::X(int du) const { return Scale(du, baseX_, 4); }
int DialogUnits::Y(int du) const { return Scale(du, baseY_, 8); }

QRect DialogUnits::Rect(int x, int y, int cx, int cy) const {
  // Both edges are mapped, so neighbouring controls keep touching where they touch.
  const int left = X(x);
  const int top = Y(y);
  return QRect(left, top, X(x + cx) - left, Y(y + cy) - top);
}

QSize DialogUnits::Size(int cx, int cy) const { return QSize(X(cx), Y(cy)); }

void PlaceControl(QWidget* control, const DialogUnits& units, int x, int y, int cx, int cy) {
  control->setGeometry(units.Rect(x, y, cx, cy));
}

void SizeDialog(QWidget* dialog, const DialogUnits& units, int cx, int cy) {
  dialog->setFont(DialogFont());
  dialog->resize(units.Size(cx, cy));
}

}  // namespace lr51
