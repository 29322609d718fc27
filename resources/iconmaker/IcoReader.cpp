/*
 * Splits an icon file into its images and turns one of them into pixels. The constructor checks
 * the directory against the file's length and keeps each entry's bytes undecoded, so a file with
 * depths that decode rejects still loads. decode needs only an entry, not the reader, and checks a
 * bitmap's own header against that entry before it touches the pixels.
 */
#include "IcoReader.h"

#include <stdexcept>

namespace lexitally::iconmaker {

namespace {

// Little-endian, low byte first: 20 01 gives 0x0120. The casts to quint8 stop bytes from 0x80 up
// from turning negative where char is signed. Callers check the length first.
quint32 u16(const QByteArray& data, qsizetype at)
{
    return static_cast<quint8>(data[at]) | static_cast<quint8>(data[at + 1]) << 8;
}

quint32 u32(const QByteArray& data, qsizetype at) { return u16(data, at) | u16(data, at + 2) << 16; }

const QByteArray pngSignature("\x89PNG\r\n\x1a\n", 8);

}  // namespace

IcoReader::IcoReader(const QByteArray& file)
{
    if (file.size() < 6 || u16(file, 0) != 0 || u16(file, 2) != 1)
        throw std::runtime_error("not an icon file");
    const qsizetype count = u16(file, 4);
    if (file.size() < 6 + 16 * count)
        throw std::runtime_error("icon directory is cut short");
    for (qsizetype i = 0; i < count; ++i) {
        const qsizetype at = 6 + 16 * i;
        const quint32 size = u32(file, at + 8);
        const quint32 offset = u32(file, at + 12);
        // The offset is tested first so that the subtraction cannot go below zero; adding offset
        // and size instead could wrap around 32 bits.
        if (offset > static_cast<quint64>(file.size()) || size > file.size() - offset)
            throw std::runtime_error("icon image lies outside the file");
        Entry entry;
        entry.width = static_cast<quint8>(file[at]) == 0 ? 256 : static_cast<quint8>(file[at]);
        entry.height = static_cast<quint8>(file[at + 1]) == 0 ? 256 : static_cast<quint8>(file[at + 1]);
        entry.bitCount = static_cast<int>(u16(file, at + 6));
        entry.data = file.mid(offset, size);
        entry.png = entry.data.startsWith(pngSignature);
        entries_.append(entry);
    }
}

QImage IcoReader::decode(const Entry& entry)
{
    if (entry.png) {
        QImage image = QImage::fromData(entry.data, "PNG");
        if (image.isNull())
            throw std::runtime_error("damaged PNG image");
        return image.convertToFormat(QImage::Format_ARGB32);
    }
    const QByteArray& data = entry.data;
    if (data.size() < 40 || u32(data, 0) != 40 || u16(data, 14) != 32)
        throw std::runtime_error("only 32-bit bitmaps are decoded");
    const int width = static_cast<int>(u32(data, 4));
    // The stored height counts colour and mask rows together, so a 48-pixel image says 96. The
    // mask itself is not read; transparency comes from the fourth byte of each pixel.
    const int height = static_cast<int>(u32(data, 8)) / 2;
    if (width != entry.width || height != entry.height || data.size() < 40 + qsizetype(width) * height * 4)
        throw std::runtime_error("bitmap does not match its directory entry");

    QImage image(width, height, QImage::Format_ARGB32);
    for (int row = 0; row < height; ++row) {
        const int y = height - 1 - row;  // stored bottom-up
        for (int x = 0; x < width; ++x) {
            const qsizetype at = 40 + (qsizetype(row) * width + x) * 4;
            image.setPixel(x, y,
                           qRgba(static_cast<quint8>(data[at + 2]), static_cast<quint8>(data[at + 1]),
                                 static_cast<quint8>(data[at]), static_cast<quint8>(data[at + 3])));
        }
    }
    return image;
}

}  // namespace lexitally::iconmaker
