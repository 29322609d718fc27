#include "TextBoxBytes.h"

#include <QStringDecoder>
#include <QStringEncoder>

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "Utf8Validator.h"

namespace lexitally {

QByteArray TextBoxBytes::WithCrLf(QByteArray text)
{
    const char* p = text.constData();
    const qsizetype size = text.size();
    qsizetype added = 0;
    if (std::memchr(p, '\r', static_cast<std::size_t>(size)) == nullptr) {
        added = QByteArrayView(text).count('\n');
    } else {
        for (qsizetype i = 0; i < size; ++i) {
            if (p[i] == '\n')
                added += i == 0 || p[i - 1] != '\r' ? 1 : 0;
            else if (p[i] == '\r')
                added += i + 1 == size || p[i + 1] != '\n' ? 1 : 0;
        }
    }
    if (added == 0)
        return text;
    text.resize(size + added);
    // From the end, so that every byte moves once and only forwards.
    char* d = text.data();
    for (qsizetype read = size, write = size + added; read < write;) {
        qsizetype start = read;
        while (start > 0 && d[start - 1] != '\n' && d[start - 1] != '\r')
            --start;
        write -= read - start;
        std::memmove(d + write, d + start, static_cast<std::size_t>(read - start));
        read = start;
        if (read == 0)
            break;
        read -= d[read - 1] == '\n' && read >= 2 && d[read - 2] == '\r' ? 2 : 1;
        d[--write] = '\n';
        d[--write] = '\r';
    }
    return text;
}

QByteArray TextBoxBytes::FromUtf8(QByteArray utf8)
{
    if (Utf8Validator::IsValid(std::string_view(utf8.data(), static_cast<std::size_t>(utf8.size())), true))
        return WithCrLf(std::move(utf8));
    return WithCrLf(ToUtf16(utf8).toUtf8());
}

QString TextBoxBytes::ToUtf16(QByteArrayView utf8)
{
    QStringDecoder decoder(QStringDecoder::Utf8,
                           QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    return decoder.decode(utf8);
}

QByteArray TextBoxBytes::FromUtf16(QStringView text)
{
    QStringEncoder encoder(QStringEncoder::Utf8, QStringEncoder::Flag::Stateless);
    QByteArray out;
    // Three bytes a unit at most, a line break included; pages never written
    // are never taken from the system.
    out.resize(encoder.requiredSpace(text.size()));
    char* o = out.data();
    const char16_t* p = text.utf16();
    const char16_t* const end = p + text.size();
    while (p < end) {
        const char16_t* stop = std::find_if(p, end, [](char16_t c) { return c == u'\r' || c == u'\n'; });
        o = encoder.appendToBuffer(o, QStringView(p, stop));
        if (stop == end)
            break;
        *o++ = '\r';
        *o++ = '\n';
        p = stop + (stop[0] == u'\r' && stop + 1 < end && stop[1] == u'\n' ? 2 : 1);
    }
    out.truncate(o - out.data());
    return out;
}

qsizetype TextBoxBytes::Utf16Length(const char* bytes, qsizetype size)
{
    // Without a branch, so that the compiler takes many bytes a step: a
    // paste of megabytes is counted as it is inserted.
    qsizetype units = 0;
    for (qsizetype i = 0; i < size; ++i) {
        const auto c = static_cast<unsigned char>(bytes[i]);
        units += static_cast<qsizetype>((c & 0xC0) != 0x80) + static_cast<qsizetype>(c >= 0xF0);
    }
    return units;
}

namespace {

// The sum of the eight bytes of `w`, each at most 8: by one multiplication,
// as the baseline x86-64 has no population count instruction.
inline qsizetype ByteSum(std::uint64_t w) { return static_cast<qsizetype>((w * 0x0101010101010101) >> 56); }

}  // namespace

qsizetype TextBoxBytes::Characters(const char* bytes, qsizetype size)
{
    // Eight bytes a step, each counted by its high bits: a byte that begins
    // a character (not 10xxxxxx) is a unit, one of four bytes (11110xxx)
    // another, and an LF takes its CR LF's second. A paste of megabytes is
    // counted as it goes in.
    constexpr std::uint64_t High = 0x8080808080808080;
    constexpr std::uint64_t Low7 = 0x7F7F7F7F7F7F7F7F;
    constexpr std::uint64_t LineFeeds = 0x0A0A0A0A0A0A0A0A;
    qsizetype characters = 0;
    qsizetype i = 0;
    for (; i + 8 <= size; i += 8) {
        std::uint64_t w;
        std::memcpy(&w, bytes + i, sizeof w);
        const std::uint64_t continuation = w & ~(w << 1) & High;
        const std::uint64_t fourByteLead = w & (w << 1) & (w << 2) & (w << 3) & High;
        const std::uint64_t x = w ^ LineFeeds;
        const std::uint64_t lineFeed = ~(((x & Low7) + Low7) | x | Low7);
        characters += 8 - ByteSum(continuation >> 7) + ByteSum(fourByteLead >> 7) - ByteSum((lineFeed & High) >> 7);
    }
    for (; i < size; ++i) {
        const auto c = static_cast<unsigned char>(bytes[i]);
        characters += static_cast<qsizetype>((c & 0xC0) != 0x80) + static_cast<qsizetype>(c >= 0xF0) -
                      static_cast<qsizetype>(c == '\n');
    }
    return characters;
}

}  // namespace lexitally
