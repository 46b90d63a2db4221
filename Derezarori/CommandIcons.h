#pragma once
// The toolbar pictures of Derezarori's commands (toolbar 129), 24 x 24 pixels, drawn here.

#include <QIcon>

namespace lr51::derezarori {

// New, Save, Connect, Run and Stop by their command numbers; an empty icon for any other.
QIcon CommandIcon(int command);

}  // namespace lr51::derezarori
