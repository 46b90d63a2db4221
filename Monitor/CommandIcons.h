#pragma once
// The toolbar pictures of Monitor's commands (toolbar 313), 24 x 24 pixels, from their SVG
// files (packaging/icons/pictures).

#include <QIcon>

namespace lr51::monitor {

// Connect, Start, Stop and About by their command numbers; an empty icon for any other.
QIcon CommandIcon(int command);

}  // namespace lr51::monitor
