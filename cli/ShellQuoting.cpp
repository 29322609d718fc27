/*
 * Turns a string into a shell word in one pass over its UTF-8 characters. Each character picks one
 * of three states: inside '...', inside $'...', or outside quotes. A local lambda writes the
 * closing and opening marks when the state changes. The same pass notes whether quotes were needed
 * at all, and the two public functions differ only in whether they heed that.
 */
#include "ShellQuoting.h"

#include <cstdint>

#include <unicode/utf8.h>

namespace lexitally::cli {
namespace {

bool IsControl(UChar32 c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); }

// Characters no shell reads as anything but themselves, wherever they stand
// in a word ('#' and '~' only after its start).
bool IsBare(UChar32 c, bool first)
{
    if (c >= 0x80)
        return true;  // a printable character beyond ASCII (controls are sorted out before)
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
        return true;
    switch (c) {
    case '%':
    case '+':
    case ',':
    case '-':
    case '.':
    case '/':
    case ':':
    case '@':
    case '_':
    case ']':
        return true;
    case '#':
    case '~':
        return !first;
    default:
        return false;
    }
}

void AppendEscape(std::string& out, unsigned char byte)
{
    switch (byte) {
    case '\a':
        out += "\\a";
        return;
    case '\b':
        out += "\\b";
        return;
    case '\t':
        out += "\\t";
        return;
    case '\n':
        out += "\\n";
        return;
    case '\v':
        out += "\\v";
        return;
    case '\f':
        out += "\\f";
        return;
    case '\r':
        out += "\\r";
        return;
    // Three octal digits, leading zeros kept: 0x1B gives \033, 0xE9 gives \351.
    default:
        out += '\\';
        out += static_cast<char>('0' + (byte >> 6));
        out += static_cast<char>('0' + ((byte >> 3) & 7));
        out += static_cast<char>('0' + (byte & 7));
    }
}

std::string ShellQuoted(std::string_view text, bool always)
{
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    const auto length = static_cast<std::int32_t>(text.size());
    enum class Open { None, Literal, Escapes } open = Open::None;
    std::string out;
    bool bare = !text.empty();
    // Adjacent quoted stretches form one shell word, so it's becomes 'it' then \' then 's' with
    // nothing between them.
    const auto reopen = [&](Open wanted) {
        if (open == wanted)
            return;
        if (open != Open::None)
            out += '\'';
        if (wanted == Open::Literal)
            out += '\'';
        else if (wanted == Open::Escapes)
            out += "$'";
        open = wanted;
    };
    for (std::int32_t i = 0; i < length;) {
        const std::int32_t start = i;
        UChar32 c = 0;
        // Moves i past the character and makes c negative for an ill-formed sequence; the bytes
        // from start to i are then escaped singly, so U+0085 comes out as \302\205.
        U8_NEXT(bytes, i, length, c);
        if (c < 0 || IsControl(c)) {
            bare = false;
            reopen(Open::Escapes);
            for (std::int32_t k = start; k < i; ++k)
                AppendEscape(out, bytes[k]);
        } else if (c == '\'') {
            bare = false;
            reopen(Open::None);
            out += "\\'";
        } else {
            // Once false, bare stays false; the quoted form is built regardless, as a later
            // character may need it.
            bare = bare && IsBare(c, start == 0);
            reopen(Open::Literal);
            out.append(text.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(i - start)));
        }
    }
    if (bare && !always)
        return std::string(text);
    reopen(Open::None);
    // Only empty text leaves out empty here, and without the quotes the shell would see no
    // argument.
    return out.empty() ? "''" : out;
}

}  // namespace

std::string QuotedName(std::string_view name) { return ShellQuoted(name, false); }

std::string Quoted(std::string_view text) { return ShellQuoted(text, true); }

}  // namespace lexitally::cli
