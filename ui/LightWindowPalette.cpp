#include "LightWindowPalette.h"

namespace lexitally {

QPalette LightWindowPalette(const QColor& background)
{
    // Qt derives the bevels, the text colours (black on a light window) and
    // white text boxes from a button face and a window colour.
    QPalette colours(QColor(240, 240, 240), background);
    const QColor tooltip(255, 255, 225);
    colours.setColor(QPalette::ToolTipBase, tooltip);
    colours.setColor(QPalette::ToolTipText, Qt::black);
    colours.setColor(QPalette::AlternateBase, tooltip);
    // The desktop's own selection colour may be one chosen for light text on
    // dark boxes or the reverse; a selection in these boxes is white on navy.
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        colours.setColor(group, QPalette::Highlight, QColor(0, 0, 128));
        colours.setColor(group, QPalette::HighlightedText, Qt::white);
    }
    return colours;
}

}  // namespace lexitally
