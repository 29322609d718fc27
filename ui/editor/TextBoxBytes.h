#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

namespace lexitally {

// The text box's bytes: UTF-8 with every line break as CR LF, a line
// separator (U+2028, U+2029) a character of its line, as the ranking reads
// it; and how a screen reader counts them, in UTF-16 units.
class TextBoxBytes {
public:
    static bool IsContinuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }
    // Every line break of `text` (LF, CR, CR LF) as CR LF, in place.
    static QByteArray WithCrLf(QByteArray text);
    // UTF-8 text as the box keeps it; bytes that are not UTF-8 as U+FFFD.
    static QByteArray FromUtf8(QByteArray utf8);
    // UTF-16 text as the box keeps it, converted in one pass; a lone
    // surrogate as U+FFFD.
    static QByteArray FromUtf16(QStringView text);
    // The box's UTF-8 as UTF-16, character for character: a U+FEFF at the
    // start is a character like any other, not a byte-order mark to drop,
    // so that the UTF-16 offsets counted from the bytes hold.
    static QString ToUtf16(QByteArrayView utf8);
    // UTF-16 units of the UTF-8 `bytes`.
    static qsizetype Utf16Length(const char* bytes, qsizetype size);
    // Characters of the box's `bytes` as a screen reader counts them: UTF-16
    // units, a line break (CR LF) one.
    static qsizetype Characters(const char* bytes, qsizetype size);
};

}  // namespace lexitally
