#include "shell/ProgramIcon.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include "shell/PaintedIcon.h"

namespace lr51 {
namespace {

// Every icon is drawn on a 48-unit grid and scaled, so the sizes agree.
constexpr int kGrid = 48;

void Base(QPainter& p, QColor fill) {
  p.setPen(QPen(fill.darker(160), 2));
  p.setBrush(fill);
  p.drawRoundedRect(QRectF(3, 3, 42, 42), 8, 8);
}

void DrawDerezarori(QPainter& p) {  // histogram bars
  Base(p, QColor(0x2E, 0x7D, 0x32));
  p.setPen(Qt::NoPen);
  p.setBrush(Qt::white);
  const int heights[] = {8, 18, 30, 22, 10};
  for (int i = 0; i < 5; ++i) p.drawRect(QRectF(9 + i * 6.4, 39 - heights[i], 5, heights[i]));
}

void DrawMonitor(QPainter& p) {  // a running curve
  Base(p, QColor(0x15, 0x65, 0xC0));
  QPainterPath curve;
  curve.moveTo(8, 30);
  curve.cubicTo(14, 8, 20, 8, 24, 24);
  curve.cubicTo(28, 40, 34, 40, 40, 16);
  p.setPen(QPen(Qt::white, 4, Qt::SolidLine, Qt::RoundCap));
  p.setBrush(Qt::NoBrush);
  p.drawPath(curve);
}

void DrawTallyscribe(QPainter& p) {  // a written sheet
  Base(p, QColor(0xEF, 0x6C, 0x00));
  p.setPen(Qt::NoPen);
  p.setBrush(Qt::white);
  p.drawRect(QRectF(12, 8, 24, 32));
  p.setPen(QPen(QColor(0xEF, 0x6C, 0x00), 2.5));
  for (int i = 0; i < 5; ++i) p.drawLine(QLineF(15, 13 + i * 5.5, i % 2 ? 28 : 33, 13 + i * 5.5));
}

void DrawSensorsheet(QPainter& p) {  // an information mark
  Base(p, QColor(0x6A, 0x1B, 0x9A));
  p.setPen(Qt::NoPen);
  p.setBrush(Qt::white);
  p.drawEllipse(QPointF(24, 13), 4, 4);
  p.drawRoundedRect(QRectF(20, 20, 8, 20), 2, 2);
}

void DrawGainpick(QPainter& p) {  // a knob with its pointer
  Base(p, QColor(0xC6, 0x28, 0x28));
  p.setPen(QPen(Qt::white, 3));
  p.setBrush(Qt::NoBrush);
  p.drawEllipse(QPointF(24, 24), 13, 13);
  p.setPen(QPen(Qt::white, 4, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(QLineF(24, 24, 32, 15));
}

void DrawWait(QPainter& p) {  // an hourglass
  QPainterPath glass;
  glass.moveTo(12, 6);
  glass.lineTo(36, 6);
  glass.lineTo(24, 24);
  glass.lineTo(36, 42);
  glass.lineTo(12, 42);
  glass.lineTo(24, 24);
  glass.closeSubpath();
  p.setPen(QPen(QColor(0x42, 0x42, 0x42), 3));
  p.setBrush(QColor(0xFF, 0xD5, 0x4F));
  p.drawPath(glass);
}

QIcon Paint(PicturePainter draw) {
  QIcon icon;
  for (int side : {16, 24, 32, 48}) {
    icon.addPixmap(QPixmap::fromImage(PaintPicture(draw, side, kGrid)));
  }
  return icon;
}

}  // namespace

QIcon ProgramIcon(ToolId tool) {
  switch (tool) {
    case ToolId::kDerezarori:
      return Paint(DrawDerezarori);
    case ToolId::kMonitor:
      return Paint(DrawMonitor);
    case ToolId::kTallyscribe:
      return Paint(DrawTallyscribe);
    case ToolId::kSensorsheet:
      return Paint(DrawSensorsheet);
    case ToolId::kGainpick:
      return Paint(DrawGainpick);
  }
  return Paint(DrawDerezarori);
}

QIcon WaitIcon() { return Paint(DrawWait); }

}  // namespace lr51
