#pragma once
// The suite's pictures: each is drawn once, as an SVG file in packaging/icons, built into
// the programs as a resource and rendered at the sizes a window shows it. The program
// icons are the same files the desktop gets installed.

#include <QIcon>
#include <QImage>
#include <QString>
#include <initializer_list>

namespace lr51 {

// `name` without ".svg", relative to packaging/icons: "lumenrider51-monitor",
// "pictures/stop". A transparent side x side image of it; a null image when there is no
// such picture.
QImage RenderPicture(const QString& name, int side);

// An icon of the picture rendered at each of `sides`; empty when there is no such picture.
QIcon PictureIcon(const QString& name, std::initializer_list<int> sides);

}  // namespace lr51
