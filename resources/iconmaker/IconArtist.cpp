#include "IconArtist.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <array>

namespace lexitally::iconmaker {

namespace {

// Colours of one element: top and bottom of its vertical gradient.
struct Shade {
    QColor top;
    QColor bottom;
};

struct Palette {
    Shade tile;
    QColor tileEdge;
    std::array<Shade, 3> bars;  // gold, silver, bronze
    QColor barShadow;           // transparent when there is none
};

Palette trueColours()
{
    return {
        {QColor(70, 128, 220), QColor(26, 60, 150)},
        QColor(14, 34, 92),
        {{{QColor(255, 222, 89), QColor(240, 170, 20)},
          {QColor(250, 252, 255), QColor(190, 200, 214)},
          {QColor(240, 160, 96), QColor(186, 100, 42)}}},
        QColor(0, 0, 30, 90),
    };
}

// Flat colours from the standard 16-colour palette: navy tile with a black rim,
// then yellow, white and silver bars, brightest first.
Palette sixteenColours()
{
    const auto flat = [](QColor c) { return Shade{c, c}; };
    return {
        flat(QColor(0, 0, 128)),
        QColor(0, 0, 0),
        {{flat(QColor(255, 255, 0)), flat(QColor(255, 255, 255)), flat(QColor(192, 192, 192))}},
        QColor(0, 0, 0, 0),
    };
}

QBrush verticalGradient(const QRectF& rect, const Shade& shade)
{
    if (shade.top == shade.bottom)
        return QBrush(shade.top);
    QLinearGradient gradient(rect.topLeft(), rect.bottomLeft());
    gradient.setColorAt(0.0, shade.top);
    gradient.setColorAt(1.0, shade.bottom);
    return QBrush(gradient);
}

QImage paint(int size, const Palette& colours, bool antialiased)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);

    const double u = size / 16.0;  // one grid unit
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, antialiased);

    // Tile: 1 unit margin, corners rounded by 2 units, rim one pixel wide
    // (a little more on the large image so it does not vanish).
    const QRectF tile(u, u, 14 * u, 14 * u);
    const double radius = 2 * u;
    QPainterPath outline;
    outline.addRoundedRect(tile, radius, radius);
    painter.fillPath(outline, QBrush(colours.tileEdge));
    const double rim = size >= 128 ? size / 64.0 : 1.0;
    QPainterPath inner;
    inner.addRoundedRect(tile.adjusted(rim, rim, -rim, -rim), radius - rim, radius - rim);
    painter.fillPath(inner, verticalGradient(tile, colours.tile));

    // Bars: rows 4, 7 and 10, two units high, 10, 7 and 4 units long.
    const double barRadius = size >= 128 ? u / 4 : 0.0;
    for (int rank = 0; rank < 3; ++rank) {
        const QRectF bar(3 * u, (4 + 3 * rank) * u, (10 - 3 * rank) * u, 2 * u);
        if (colours.barShadow.alpha() > 0 && size >= 48) {
            const double drop = size / 48.0;
            QPainterPath shadow;
            shadow.addRoundedRect(bar.translated(drop, drop), barRadius, barRadius);
            painter.fillPath(shadow, colours.barShadow);
        }
        QPainterPath path;
        path.addRoundedRect(bar, barRadius, barRadius);
        painter.fillPath(path, verticalGradient(bar, colours.bars[static_cast<std::size_t>(rank)]));
    }
    painter.end();
    return image.convertToFormat(QImage::Format_ARGB32);
}

}  // namespace

QImage IconArtist::paintTrueColour(int size) { return paint(size, trueColours(), true); }

QImage IconArtist::paintHighColourPalette(int size)
{
    Palette colours = trueColours();
    // A half-transparent shadow cannot be stored with a one-bit mask.
    colours.barShadow = QColor(0, 0, 0, 0);
    return paint(size, colours, false);
}

QImage IconArtist::paintSixteenColour(int size) { return paint(size, sixteenColours(), false); }

}  // namespace lexitally::iconmaker
