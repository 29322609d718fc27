// lexitally_iconmaker: draws the program's icon into resources/lexitally.ico and
// exports its true-colour images as PNG files for the desktop icon theme.
//
//   lexitally_iconmaker write   <icon.ico>
//   lexitally_iconmaker extract <icon.ico> <directory>
//
// "write" is run by hand (cmake --build <dir> --target lexitally_icon) after the
// drawing in IconArtist changes; the result is committed. "extract" runs in every
// build and writes <directory>/<N>x<N>/apps/lexitally.png for each 32-bit image,
// so the theme icons always come from the committed .ico file.

#include "IcoReader.h"
#include "IcoWriter.h"
#include "IconArtist.h"

#include <QDir>
#include <QFile>
#include <QList>
#include <QSaveFile>
#include <QString>

#include <cstdio>
#include <exception>
#include <stdexcept>

using lexitally::iconmaker::IconArtist;
using lexitally::iconmaker::IcoReader;
using lexitally::iconmaker::IcoWriter;

namespace {

// The nine images, in the order Windows and the tests expect them.
QList<IcoWriter::Entry> iconImages()
{
    using Storage = IcoWriter::Storage;
    return {
        {IconArtist::paintSixteenColour(32), 4, Storage::Bitmap},
        {IconArtist::paintSixteenColour(16), 4, Storage::Bitmap},
        {IconArtist::paintHighColourPalette(48), 8, Storage::Bitmap},
        {IconArtist::paintHighColourPalette(32), 8, Storage::Bitmap},
        {IconArtist::paintHighColourPalette(16), 8, Storage::Bitmap},
        {IconArtist::paintTrueColour(256), 32, Storage::Png},
        {IconArtist::paintTrueColour(48), 32, Storage::Bitmap},
        {IconArtist::paintTrueColour(32), 32, Storage::Bitmap},
        {IconArtist::paintTrueColour(16), 32, Storage::Bitmap},
    };
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw std::runtime_error("cannot write " + path.toStdString());
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read " + path.toStdString());
    return file.readAll();
}

void writeIcon(const QString& path) { writeFile(path, IcoWriter::encode(iconImages())); }

void extractPngs(const QString& icoPath, const QString& directory)
{
    const IcoReader reader(readFile(icoPath));
    int written = 0;
    for (const IcoReader::Entry& entry : reader.entries()) {
        if (entry.bitCount != 32)
            continue;
        const QString sizeDir = QStringLiteral("%1/%2x%3/apps").arg(directory).arg(entry.width).arg(entry.height);
        if (!QDir().mkpath(sizeDir))
            throw std::runtime_error("cannot create " + sizeDir.toStdString());
        const QString target = sizeDir + QStringLiteral("/lexitally.png");
        if (entry.png) {
            writeFile(target, entry.data);  // already a PNG: keep it byte for byte
        } else if (!IcoReader::decode(entry).save(target, "PNG")) {
            throw std::runtime_error("cannot write " + target.toStdString());
        }
        ++written;
    }
    if (written == 0)
        throw std::runtime_error(icoPath.toStdString() + " holds no 32-bit image");
}

}  // namespace

int main(int argc, char* argv[])
{
    try {
        const QString mode = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
        if (mode == QLatin1String("write") && argc == 3) {
            writeIcon(QString::fromLocal8Bit(argv[2]));
            return 0;
        }
        if (mode == QLatin1String("extract") && argc == 4) {
            extractPngs(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
            return 0;
        }
        std::fprintf(stderr,
                     "usage: %s write <icon.ico>\n"
                     "       %s extract <icon.ico> <directory>\n",
                     argv[0], argv[0]);
        return 2;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "lexitally_iconmaker: %s\n", error.what());
        return 1;
    }
}
