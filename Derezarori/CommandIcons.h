#pragma once
// The toolbar pictures of Derezarori's commands (toolbar 129), 24 x 24 pixels, from their
// SVG files (packaging/icons/pictures).

#include <QIcon>

namespace lr51::derezarori {

// New, Save, Connect, Run and Stop by their command numbers; an empty icon for any other.
QIcon CommandIcon(int command);

}  // namespace lr51::derezarori
