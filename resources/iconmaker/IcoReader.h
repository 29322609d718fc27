#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>

namespace lexitally::iconmaker {

// Reads the directory of a Windows icon (.ico) file and decodes its 32-bit
// images, which is all the PNG export needs.
class IcoReader {
public:
    struct Entry {
        int width = 0;
        int height = 0;
        int bitCount = 0;
        bool png = false;
        QByteArray data;  // the entry's bytes as stored
    };

    // Throws std::runtime_error when the data is not a well-formed icon file.
    explicit IcoReader(const QByteArray& file);

    const QList<Entry>& entries() const { return entries_; }

    // Decodes a PNG entry or a 32-bit bitmap entry with its alpha channel.
    // Throws std::runtime_error for other depths or damaged data.
    static QImage decode(const Entry& entry);

private:
    QList<Entry> entries_;
};

}  // namespace lexitally::iconmaker
