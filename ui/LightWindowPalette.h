#pragma once

#include <QColor>
#include <QPalette>

namespace lexitally {

// The colours of a window whose background the program fixes to a light
// colour (the main window's blue-grey, the Help and About yellows), for that
// window's client area and all its controls: dark text, light button faces,
// white text boxes and grid cells, the grid's every second row in a pale tooltip
// yellow. Under a dark desktop theme the desktop's light text would otherwise
// land on these fixed light colours, and its dark faces under the fixed dark
// captions. The menu bar and menus stay outside it and follow the desktop.
QPalette LightWindowPalette(const QColor& background);

}  // namespace lexitally
