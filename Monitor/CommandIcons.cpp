#include "Monitor/CommandIcons.h"

#include <QPainter>
#include <QPainterPath>

#include "Monitor/MonitorIds.h"
#include "shell/PaintedIcon.h"

namespace lr51::monitor {
namespace {

// A plug with its cable: the instrument is joined to the computer.
void PaintConnect(QPainter& p) {
  p.setPen(QPen(QColor(0x30, 0x30, 0x30), 2.0, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(QPointF(3, 20), QPointF(9, 14));
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(0x2E, 0x6F, 0xC8));
  QPainterPath body;
  body.addRoundedRect(QRectF(8, 7, 9, 9), 2, 2);
  p.translate(12.5, 11.5);
  p.rotate(-45);
  p.translate(-12.5, -11.5);
  p.drawPath(body);
  p.setBrush(QColor(0x90, 0x90, 0x90));
  p.drawRect(QRectF(9.5, 3, 2, 4));
  p.drawRect(QRectF(13.5, 3, 2, 4));
}

// A triangle pointing forward: the run begins.
void PaintStart(QPainter& p) {
  QPainterPath triangle;
  triangle.moveTo(7, 4);
  triangle.lineTo(20, 12);
  triangle.lineTo(7, 20);
  triangle.closeSubpath();
  p.setPen(QPen(QColor(0x1B, 0x6E, 0x20), 1.0));
  p.setBrush(QColor(0x3C, 0xB0, 0x43));
  p.drawPath(triangle);
}

// A round badge with a dot and a bar: information about the program.
void PaintAbout(QPainter& p) {
  p.setPen(QPen(QColor(0x1F, 0x4E, 0x8C), 1.0));
  p.setBrush(QColor(0x3F, 0x7F, 0xD0));
  p.drawEllipse(QRectF(2.5, 2.5, 19, 19));
  p.setPen(Qt::NoPen);
  p.setBrush(Qt::white);
  p.drawEllipse(QRectF(10.5, 5.5, 3, 3));
  p.drawRoundedRect(QRectF(10.5, 10, 3, 9), 1, 1);
}

}  // namespace

QIcon CommandIcon(int command) {
  PicturePainter paint = nullptr;
  switch (command) {
    case kConnectCommand:
      paint = PaintConnect;
      break;
    case kStartCommand:
      paint = PaintStart;
      break;
    case kStopCommand:
      paint = PaintStopPicture;
      break;
    case kAboutCommand:
      paint = PaintAbout;
      break;
    default:
      return {};
  }
  return PaintedIcon(paint, kToolbarButtonPixels);
}

}  // namespace lr51::monitor
