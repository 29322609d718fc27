#pragma once

#include <QImage>

namespace lexitally::iconmaker {

// Draws the program's icon: a blue tile carrying three left-aligned bars of
// falling length in gold, silver and bronze, i.e. a ranking with its top three.
// The geometry sits on a 16-unit grid so that every stored size (16, 32, 48,
// 256) lands on whole pixels and the small images stay crisp.
class IconArtist {
public:
    // Full colour with alpha: gradients and anti-aliased corners.
    static QImage paintTrueColour(int size);

    // Palette art for the 8-bit images: the same drawing without anti-aliasing,
    // so every pixel is either fully opaque or fully transparent.
    static QImage paintHighColourPalette(int size);

    // Palette art for the 4-bit images: flat colours taken only from the
    // standard 16-colour palette, opaque or transparent pixels only.
    static QImage paintSixteenColour(int size);
};

}  // namespace lexitally::iconmaker
