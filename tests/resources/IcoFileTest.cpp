// The program's icon file: nine images in a fixed order of sizes and depths,
// each stored the way its directory entry says.

#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QTest>

namespace {

quint32 u8(const QByteArray& data, qsizetype at) { return static_cast<quint8>(data.at(at)); }

quint32 u16(const QByteArray& data, qsizetype at) { return u8(data, at) | u8(data, at + 1) << 8; }

quint32 u32(const QByteArray& data, qsizetype at) { return u16(data, at) | u16(data, at + 2) << 16; }

quint32 u32BigEndian(const QByteArray& data, qsizetype at)
{
    return u8(data, at) << 24 | u8(data, at + 1) << 16 | u8(data, at + 2) << 8 | u8(data, at + 3);
}

int stride(int width, int bitCount) { return ((width * bitCount + 31) / 32) * 4; }

const QByteArray pngSignature("\x89PNG\r\n\x1a\n", 8);

}  // namespace

class IcoFileTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void header();
    void entries_data();
    void entries();
    void masksMatchAlpha_data();
    void masksMatchAlpha();
    void decodesWithQt_data();
    void decodesWithQt();

private:
    void addEntryRows(bool bitmapsOnly = false);
    QByteArray entryData(int index) const;

    QByteArray file_;
};

void IcoFileTest::initTestCase()
{
    QFile file(QStringLiteral(LEXITALLY_ICON_FILE));
    QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(file.fileName()));
    file_ = file.readAll();
    QVERIFY(file_.size() >= 6 + 9 * 16);
}

void IcoFileTest::header()
{
    QCOMPARE(u16(file_, 0), 0u);  // reserved
    QCOMPARE(u16(file_, 2), 1u);  // icon, not cursor
    QCOMPARE(u16(file_, 4), 9u);

    // Images follow the directory back to back, in directory order, and the
    // last one ends the file.
    quint32 next = 6 + 9 * 16;
    for (int i = 0; i < 9; ++i) {
        const qsizetype entry = 6 + 16 * i;
        QCOMPARE(u32(file_, entry + 12), next);
        next += u32(file_, entry + 8);
    }
    QCOMPARE(qsizetype(next), file_.size());
}

void IcoFileTest::addEntryRows(bool bitmapsOnly)
{
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("side");
    QTest::addColumn<int>("bitCount");
    QTest::addColumn<bool>("png");

    QTest::newRow("1: 32x32 4-bit") << 0 << 32 << 4 << false;
    QTest::newRow("2: 16x16 4-bit") << 1 << 16 << 4 << false;
    QTest::newRow("3: 48x48 8-bit") << 2 << 48 << 8 << false;
    QTest::newRow("4: 32x32 8-bit") << 3 << 32 << 8 << false;
    QTest::newRow("5: 16x16 8-bit") << 4 << 16 << 8 << false;
    if (!bitmapsOnly)
        QTest::newRow("6: 256x256 PNG") << 5 << 256 << 32 << true;
    QTest::newRow("7: 48x48 32-bit") << 6 << 48 << 32 << false;
    QTest::newRow("8: 32x32 32-bit") << 7 << 32 << 32 << false;
    QTest::newRow("9: 16x16 32-bit") << 8 << 16 << 32 << false;
}

QByteArray IcoFileTest::entryData(int index) const
{
    const qsizetype entry = 6 + 16 * index;
    return file_.mid(u32(file_, entry + 12), u32(file_, entry + 8));
}

void IcoFileTest::entries_data() { addEntryRows(); }

void IcoFileTest::entries()
{
    QFETCH(int, index);
    QFETCH(int, side);
    QFETCH(int, bitCount);
    QFETCH(bool, png);

    const qsizetype entry = 6 + 16 * index;
    QCOMPARE(int(u8(file_, entry)), side % 256);  // 0 stands for 256
    QCOMPARE(int(u8(file_, entry + 1)), side % 256);
    QCOMPARE(int(u8(file_, entry + 2)), bitCount == 4 ? 16 : 0);
    QCOMPARE(u8(file_, entry + 3), 0u);
    QCOMPARE(u16(file_, entry + 4), 1u);
    QCOMPARE(int(u16(file_, entry + 6)), bitCount);

    const QByteArray data = entryData(index);
    QCOMPARE(data.startsWith(pngSignature), png);
    if (png) {
        // IHDR: width, height, 8 bits per channel, truecolour with alpha.
        QCOMPARE(data.mid(12, 4), QByteArray("IHDR"));
        QCOMPARE(int(u32BigEndian(data, 16)), side);
        QCOMPARE(int(u32BigEndian(data, 20)), side);
        QCOMPARE(u8(data, 24), 8u);
        QCOMPARE(u8(data, 25), 6u);
        return;
    }

    // BITMAPINFOHEADER, then the palette, the colour rows and the AND mask:
    // exactly as many bytes as the directory entry claims.
    QCOMPARE(u32(data, 0), 40u);
    QCOMPARE(int(u32(data, 4)), side);
    QCOMPARE(int(u32(data, 8)), 2 * side);
    QCOMPARE(u16(data, 12), 1u);
    QCOMPARE(int(u16(data, 14)), bitCount);
    QCOMPARE(u32(data, 16), 0u);  // uncompressed
    const int paletteBytes = bitCount == 32 ? 0 : 4 << bitCount;
    const int expectedSize = 40 + paletteBytes + stride(side, bitCount) * side + stride(side, 1) * side;
    QCOMPARE(int(data.size()), expectedSize);
}

void IcoFileTest::masksMatchAlpha_data()
{
    addEntryRows(true);  // a PNG image carries its transparency in its alpha channel
}

void IcoFileTest::masksMatchAlpha()
{
    QFETCH(int, index);
    QFETCH(int, side);
    QFETCH(int, bitCount);

    const QByteArray data = entryData(index);
    const int paletteBytes = bitCount == 32 ? 0 : 4 << bitCount;
    const qsizetype pixels = 40 + paletteBytes;
    const qsizetype mask = pixels + qsizetype(stride(side, bitCount)) * side;
    int transparent = 0;
    for (int row = 0; row < side; ++row) {
        for (int x = 0; x < side; ++x) {
            const bool masked = (u8(data, mask + row * stride(side, 1) + x / 8) >> (7 - x % 8)) & 1;
            transparent += masked ? 1 : 0;
            const qsizetype at = pixels + qsizetype(row) * stride(side, bitCount);
            if (bitCount == 32) {
                // Fully transparent exactly where the mask says so.
                QCOMPARE(u8(data, at + 4 * x + 3) == 0, masked);
            } else if (masked) {
                // Transparent pixels point at black, so drawing them changes nothing.
                const quint32 colourIndex =
                    bitCount == 8 ? u8(data, at + x) : (u8(data, at + x / 2) >> (x % 2 ? 0 : 4)) & 0xF;
                QCOMPARE(u32(data, 40 + 4 * colourIndex) & 0xFFFFFF, 0u);
            }
        }
    }
    // The rounded tile leaves a transparent margin but covers most of the image.
    QVERIFY(transparent > 0);
    QVERIFY(transparent < side * side / 3);
}

void IcoFileTest::decodesWithQt_data() { addEntryRows(); }

void IcoFileTest::decodesWithQt()
{
    QFETCH(int, index);
    QFETCH(int, side);

    QImageReader reader(QStringLiteral(LEXITALLY_ICON_FILE), "ico");
    QCOMPARE(reader.imageCount(), 9);
    QVERIFY(reader.jumpToImage(index));
    const QImage image = reader.read();
    QVERIFY2(!image.isNull(), qPrintable(reader.errorString()));
    QCOMPARE(image.size(), QSize(side, side));
    QCOMPARE(qAlpha(image.pixel(0, 0)), 0);                             // corner: outside the tile
    QCOMPARE(qAlpha(image.pixel(side / 2, side - 1 - side / 8)), 255);  // inside the tile, below the bars
}

QTEST_GUILESS_MAIN(IcoFileTest)
#include "IcoFileTest.moc"
