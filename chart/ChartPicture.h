#pragma once
// The chart's off-screen picture: its pixel format and its size at the window's device
// pixel ratio. The geometry is laid out in the window's logical pixels; the painter maps
// them onto the picture's device pixels, so lines and captions are as sharp as the screen.

#include <QImage>
#include <QSize>

namespace lr51 {

// 32-bit ARGB in the premultiplied form that the painter blends natively. With straight
// alpha every antialiased pixel goes through a conversion and back, which makes a
// full-screen frame several times slower; on the window both look the same.
inline constexpr QImage::Format kPictureFormat = QImage::Format_ARGB32_Premultiplied;

// A picture for a client area of `clientSize` logical pixels at `ratio` device pixels each;
// its pixels are not initialised. A client area without pixels gives the null image.
QImage NewPicture(QSize clientSize, qreal ratio);

// The client area a picture stands for, in logical pixels.
QSize ClientSizeOf(const QImage& picture);

}  // namespace lr51
