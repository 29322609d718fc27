/*
 * Builds an icon file in memory: header, directory, then the images one after another. encode
 * first turns each image into a finished blob, as PNG, as 32-bit bitmap or as palette bitmap,
 * because the directory needs the blobs' sizes and offsets; a failure there throws before anything
 * of the file is put together. A bitmap blob is an info header, a colour table for 4 and 8 bits,
 * the colour rows and a one-bit mask, with both kinds of rows stored bottom-up.
 */
#include "IcoWriter.h"

#include <QBuffer>
#include <QHash>

#include <stdexcept>
#include <string>

namespace lexitally::iconmaker {

namespace {

void putU8(QByteArray& out, int value) { out.append(static_cast<char>(value & 0xFF)); }

void putU16(QByteArray& out, quint32 value)
{
    putU8(out, static_cast<int>(value));
    putU8(out, static_cast<int>(value >> 8));
}

// Low half first, so the bytes come out little-endian: 0x00000128 is written as 28 01 00 00.
void putU32(QByteArray& out, quint32 value)
{
    putU16(out, value & 0xFFFF);
    putU16(out, value >> 16);
}

// Rows of a bitmap are padded to whole 32-bit words.
int rowStride(int width, int bitCount) { return ((width * bitCount + 31) / 32) * 4; }

std::runtime_error entryError(int index, const std::string& what)
{
    return std::runtime_error("image " + std::to_string(index + 1) + ": " + what);
}

// The AND mask: one bit per pixel, set where the screen shows through.
QByteArray andMask(const QImage& image)
{
    // Mask rows are padded too: 48 pixels need 6 bytes but take 8.
    const int stride = rowStride(image.width(), 1);
    QByteArray mask(stride * image.height(), '\0');
    for (int y = 0; y < image.height(); ++y) {
        const int row = image.height() - 1 - y;  // bitmaps are stored bottom-up
        for (int x = 0; x < image.width(); ++x) {
            // The leftmost pixel is the highest bit: x = 10 sets 0x20 in the row's second byte.
            // Only alpha 0 counts; a partly transparent pixel stays unmasked and relies on its
            // alpha byte.
            if (qAlpha(image.pixel(x, y)) == 0)
                mask[row * stride + x / 8] = static_cast<char>(mask[row * stride + x / 8] | (0x80 >> (x % 8)));
        }
    }
    return mask;
}

QByteArray infoHeader(const QImage& image, int bitCount, int pixelBytes, int maskBytes)
{
    QByteArray header;
    putU32(header, 40);                                        // biSize
    putU32(header, static_cast<quint32>(image.width()));       // biWidth
    putU32(header, static_cast<quint32>(image.height() * 2));  // biHeight: colour rows and mask rows
    putU16(header, 1);                                         // biPlanes
    putU16(header, static_cast<quint32>(bitCount));            // biBitCount
    putU32(header, 0);                                         // biCompression: BI_RGB
    // Colour rows and mask, without the header or colour table: a 16 x 16 image at 4 bits gives
    // 128 + 64 = 192.
    putU32(header, static_cast<quint32>(pixelBytes + maskBytes));
    putU32(header, 0);  // biXPelsPerMeter
    putU32(header, 0);  // biYPelsPerMeter
    putU32(header, 0);  // biClrUsed: all 2^bitCount
    putU32(header, 0);  // biClrImportant
    return header;
}

// Stores each pixel as an index into a palette. At 4 bits the palette is fixed; at 8 bits it grows
// in the order colours first appear, from the top left. encode passes only these two depths, and
// whatever is not 8 is packed two pixels to a byte.
QByteArray paletteBitmap(const QImage& image, int bitCount, int index)
{
    QList<QRgb> palette;
    if (bitCount == 4) {
        palette = IcoWriter::sixteenColourPalette();
    } else {
        palette.append(qRgb(0, 0, 0));  // transparent pixels point here: black keeps the XOR step a no-op
    }
    QHash<QRgb, int> indexOf;
    for (int i = 0; i < palette.size(); ++i)
        indexOf.insert(palette[i], i);

    const int paletteSize = 1 << bitCount;
    const int stride = rowStride(image.width(), bitCount);
    QByteArray pixels(stride * image.height(), '\0');
    for (int y = 0; y < image.height(); ++y) {
        const int row = image.height() - 1 - y;
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            int colourIndex = 0;
            if (qAlpha(pixel) == 255) {
                const QRgb colour = qRgb(qRed(pixel), qGreen(pixel), qBlue(pixel));
                auto found = indexOf.constFind(colour);
                if (found == indexOf.constEnd()) {
                    if (bitCount == 4)
                        throw entryError(index, "colour outside the 16-colour palette");
                    // Black already holds slot 0, so an 8-bit image has room for 255 other opaque
                    // colours. Opaque black shares that slot with transparent pixels, and the mask
                    // tells them apart.
                    if (palette.size() == paletteSize)
                        throw entryError(index, "more than 256 colours");
                    // The size before the append is the new colour's index, so the insert must
                    // come first; the first new colour gets 1.
                    found = indexOf.insert(colour, static_cast<int>(palette.size()));
                    palette.append(colour);
                }
                colourIndex = found.value();
            } else if (qAlpha(pixel) != 0) {
                throw entryError(index, "partly transparent pixel in a palette image");
            }
            if (bitCount == 8) {
                pixels[row * stride + x] = static_cast<char>(colourIndex);
            } else {
                const int shift = (x % 2 == 0) ? 4 : 0;  // high nibble is the left pixel
                char& byte = pixels[row * stride + x / 2];
                // Or-ing keeps the neighbour's half: indices 9 and 12 give 0x90, then 0x9C.
                byte = static_cast<char>(byte | (colourIndex << shift));
            }
        }
    }

    const QByteArray mask = andMask(image);
    QByteArray out = infoHeader(image, bitCount, static_cast<int>(pixels.size()), static_cast<int>(mask.size()));
    // The table is written at full length, 64 or 1024 bytes, because the header's biClrUsed of 0
    // promises all entries; with a shorter one the pixel rows would be read from the wrong place.
    for (int i = 0; i < paletteSize; ++i) {
        const QRgb colour = i < palette.size() ? palette[i] : qRgb(0, 0, 0);
        putU8(out, qBlue(colour));
        putU8(out, qGreen(colour));
        putU8(out, qRed(colour));
        putU8(out, 0);
    }
    out += pixels;
    out += mask;
    return out;
}

QByteArray trueColourBitmap(const QImage& image)
{
    // Four bytes per pixel always fill whole 32-bit words, so these rows need no padding.
    QByteArray pixels;
    pixels.reserve(image.width() * image.height() * 4);
    for (int row = 0; row < image.height(); ++row) {
        const int y = image.height() - 1 - row;
        for (int x = 0; x < image.width(); ++x) {
            QRgb pixel = image.pixel(x, y);
            if (qAlpha(pixel) == 0)
                pixel = 0;  // the mask marks it transparent; a zero colour keeps old renderers clean
            putU8(pixels, qBlue(pixel));
            putU8(pixels, qGreen(pixel));
            putU8(pixels, qRed(pixel));
            putU8(pixels, qAlpha(pixel));
        }
    }
    const QByteArray mask = andMask(image);
    QByteArray out = infoHeader(image, 32, static_cast<int>(pixels.size()), static_cast<int>(mask.size()));
    out += pixels;
    out += mask;
    return out;
}

QByteArray png(const QImage& image, int index)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG"))
        throw entryError(index, "PNG encoding failed");
    return bytes;
}

}  // namespace

// A colour's position is the index stored in the pixels. Black must stay first, since transparent
// pixels are written as index 0.
QList<QRgb> IcoWriter::sixteenColourPalette()
{
    return {
        qRgb(0, 0, 0),       qRgb(128, 0, 0),   qRgb(0, 128, 0),   qRgb(128, 128, 0),
        qRgb(0, 0, 128),     qRgb(128, 0, 128), qRgb(0, 128, 128), qRgb(192, 192, 192),
        qRgb(128, 128, 128), qRgb(255, 0, 0),   qRgb(0, 255, 0),   qRgb(255, 255, 0),
        qRgb(0, 0, 255),     qRgb(255, 0, 255), qRgb(0, 255, 255), qRgb(255, 255, 255),
    };
}

QByteArray IcoWriter::encode(const QList<Entry>& entries)
{
    QList<QByteArray> blobs;
    for (int i = 0; i < entries.size(); ++i) {
        const Entry& entry = entries[i];
        const QImage image = entry.image.convertToFormat(QImage::Format_ARGB32);
        // A null image covers zero width or height; the upper limit comes from the directory's
        // one-byte sizes.
        if (image.isNull() || image.width() > 256 || image.height() > 256)
            throw entryError(i, "size must be 1 to 256 pixels");
        if (entry.storage == Storage::Png) {
            if (entry.bitCount != 32)
                throw entryError(i, "PNG images are stored with 32 bits");
            blobs.append(png(image, i));
        } else if (entry.bitCount == 32) {
            blobs.append(trueColourBitmap(image));
        } else if (entry.bitCount == 4 || entry.bitCount == 8) {
            blobs.append(paletteBitmap(image, entry.bitCount, i));
        } else {
            throw entryError(i, "colour depth must be 4, 8 or 32 bits");
        }
    }

    QByteArray out;
    putU16(out, 0);  // reserved
    putU16(out, 1);  // type: icon
    putU16(out, static_cast<quint32>(entries.size()));
    // The first image follows the 6-byte header and 16 bytes per entry: with nine entries it
    // starts at 6 + 144 = 150.
    quint32 offset = 6 + 16 * static_cast<quint32>(entries.size());
    for (int i = 0; i < entries.size(); ++i) {
        const Entry& entry = entries[i];
        const int width = entry.image.width();
        const int height = entry.image.height();
        putU8(out, width == 256 ? 0 : width);  // 0 stands for 256
        putU8(out, height == 256 ? 0 : height);
        putU8(out, entry.bitCount == 4 ? 16 : 0);  // colour count, 0 when 256 or more
        putU8(out, 0);                             // reserved
        putU16(out, 1);                            // planes
        putU16(out, static_cast<quint32>(entry.bitCount));
        putU32(out, static_cast<quint32>(blobs[i].size()));
        putU32(out, offset);
        offset += static_cast<quint32>(blobs[i].size());
    }
    // Same order as the directory and no gaps, or the offsets written above would be wrong.
    for (const QByteArray& blob : blobs)
        out += blob;
    return out;
}

}  // namespace lexitally::iconmaker
