#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>

namespace lexitally::iconmaker {

// Encodes images into one Windows icon (.ico) file, in the order given.
class IcoWriter {
public:
    enum class Storage { Bitmap, Png };

    struct Entry {
        QImage image;     // any size up to 256 x 256, converted to ARGB32 internally
        int bitCount;     // 4, 8 or 32
        Storage storage;  // Png only with 32 bits
    };

    // Throws std::runtime_error when an entry cannot be stored as asked, e.g. a
    // 4-bit image using a colour outside the standard 16-colour palette, or a
    // palette image with partly transparent pixels.
    static QByteArray encode(const QList<Entry>& entries);

    // The standard 16-colour palette that 4-bit images are stored with.
    static QList<QRgb> sixteenColourPalette();
};

}  // namespace lexitally::iconmaker
