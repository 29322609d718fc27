#pragma once

#include <QIcon>
#include <QString>

namespace lexitally {

// Resource path of the program's icon file, the same bytes as
// resources/lexitally.ico with all nine images.
QString ProgramIconPath();

// The program's icon for title bars, the taskbar and the About picture. For each
// size the icon file offers, Qt keeps its deepest image.
QIcon ProgramIcon();

}  // namespace lexitally
