#include "Derezarori/CommandIcons.h"

#include <QPainter>
#include <QPainterPath>

#include "Derezarori/DerezaroriIds.h"
#include "shell/PaintedIcon.h"

namespace lr51::derezarori {
namespace {

// A blank sheet with a folded corner: an empty histogram.
void PaintNew(QPainter& p) {
  QPainterPath sheet;
  sheet.moveTo(5.5, 2.5);
  sheet.lineTo(14.5, 2.5);
  sheet.lineTo(19.5, 7.5);
  sheet.lineTo(19.5, 21.5);
  sheet.lineTo(5.5, 21.5);
  sheet.closeSubpath();
  p.setPen(QPen(QColor(0x50, 0x50, 0x50), 1.0));
  p.setBrush(Qt::white);
  p.drawPath(sheet);
  p.setBrush(QColor(0xD0, 0xD0, 0xD0));
  QPainterPath fold;
  fold.moveTo(14.5, 2.5);
  fold.lineTo(14.5, 7.5);
  fold.lineTo(19.5, 7.5);
  fold.closeSubpath();
  p.drawPath(fold);
}

// A table with an arrow into it: the list goes into a file.
void PaintSave(QPainter& p) {
  p.setPen(QPen(QColor(0x2A, 0x55, 0x8C), 1.0));
  p.setBrush(QColor(0xE8, 0xF0, 0xFA));
  p.drawRect(QRectF(3.5, 9.5, 17, 12));
  for (double y : {13.5, 17.5}) p.drawLine(QPointF(3.5, y), QPointF(20.5, y));
  p.drawLine(QPointF(9.5, 9.5), QPointF(9.5, 21.5));
  p.setPen(QPen(QColor(0x1B, 0x6E, 0x20), 2.0, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(QPointF(15, 1.5), QPointF(15, 7.5));
  p.drawLine(QPointF(12, 5), QPointF(15, 8));
  p.drawLine(QPointF(18, 5), QPointF(15, 8));
}

// A plug with its cable: the instrument is joined to the computer.
void PaintConnect(QPainter& p) {
  p.setPen(QPen(QColor(0x30, 0x30, 0x30), 2.0, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(QPointF(3, 21), QPointF(9, 15));
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(0x8A, 0x4F, 0xC8));
  p.translate(12.5, 11.5);
  p.rotate(-45);
  p.translate(-12.5, -11.5);
  p.drawRoundedRect(QRectF(8, 7, 9, 9), 2, 2);
  p.setBrush(QColor(0x90, 0x90, 0x90));
  p.drawRect(QRectF(9.5, 3, 2, 4));
  p.drawRect(QRectF(13.5, 3, 2, 4));
}

// Three rising bars: counting begins.
void PaintRun(QPainter& p) {
  p.setPen(QPen(QColor(0x1B, 0x6E, 0x20), 1.0));
  p.setBrush(QColor(0x3C, 0xB0, 0x43));
  p.drawRect(QRectF(3.5, 14.5, 4, 7));
  p.drawRect(QRectF(9.5, 9.5, 4, 12));
  p.drawRect(QRectF(15.5, 4.5, 4, 17));
}

}  // namespace

QIcon CommandIcon(int command) {
  PicturePainter paint = nullptr;
  switch (command) {
    case kNewCommand:
      paint = PaintNew;
      break;
    case kSaveCommand:
      paint = PaintSave;
      break;
    case kConnectCommand:
      paint = PaintConnect;
      break;
    case kRunCommand:
      paint = PaintRun;
      break;
    case kStopCommand:
      paint = PaintStopPicture;
      break;
    default:
      return {};
  }
  return PaintedIcon(paint, kToolbarButtonPixels);
}

}  // namespace lr51::derezarori
