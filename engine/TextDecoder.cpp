/*
 * Converts text to UTF-8 through two ICU converters with a UTF-16 buffer between them. The
 * converters and the buffer's two pointers live as long as the decoder, so a character cut by one
 * Decode call is completed by the next. Finish makes the last call, with flush set, and ICU
 * reports undecodable bytes to a callback that counts them in the decoder.
 */
#include "TextDecoder.h"

#include <unicode/ucnv.h>
#include <unicode/ucnv_cb.h>

#include "Exception.h"

namespace lexitally {
namespace {

constexpr std::size_t PivotUnits = 16 * 1024;
constexpr std::size_t OutBytes = 64 * 1024;

UConverter* Open(const std::string& name)
{
    // An empty name would open the platform's default converter.
    if (name.empty())
        return nullptr;
    UErrorCode status = U_ZERO_ERROR;
    UConverter* converter = ucnv_open(name.c_str(), &status);
    if (U_FAILURE(status))
        return nullptr;
    return converter;
}

// ICU's own substitution writes U+001A for some single-byte code pages; the
// text is always to show U+FFFD, and the user is told how many bytes it took.
void SubstituteAndCount(const void* context, UConverterToUnicodeArgs* args, const char*, int32_t length,
                        UConverterCallbackReason reason, UErrorCode* status)
{
    // ICU calls with an error already in status; clearing it below lets the conversion go on past
    // the bad bytes.
    if (reason > UCNV_IRREGULAR)
        return;  // reset, close or clone: nothing to replace
    *static_cast<std::uint64_t*>(const_cast<void*>(context)) += static_cast<std::uint64_t>(length);
    *status = U_ZERO_ERROR;
    static constexpr UChar Replacement = 0xFFFD;
    ucnv_cbToUWriteUChars(args, &Replacement, 1, 0, status);
}

}  // namespace

void TextDecoder::CloseConverter::operator()(UConverter* converter) const { ucnv_close(converter); }

bool TextDecoder::IsKnownEncoding(const std::string& name)
{
    UConverter* converter = Open(name);
    // ucnv_close ignores null, so an unknown name needs no branch.
    ucnv_close(converter);
    return converter != nullptr;
}

TextDecoder::TextDecoder(const std::string& encoding)
    : source_(Open(encoding)),
      utf8_(Open("UTF-8")),
      pivot_(std::make_unique_for_overwrite<char16_t[]>(PivotUnits)),
      out_(std::make_unique_for_overwrite<char[]>(OutBytes))
{
    if (!source_)
        throw Exception("unknown encoding '" + encoding + "'");
    if (!utf8_)
        throw Exception("no UTF-8 converter");
    UErrorCode status = U_ZERO_ERROR;
    // ICU keeps the counter's address, so the decoder must stay at one place in memory.
    ucnv_setToUCallBack(source_.get(), SubstituteAndCount, &undecodable_, nullptr, nullptr, &status);
    // Equal pointers mean that no UTF-16 is waiting.
    pivotSource_ = pivotTarget_ = pivot_.get();
}

TextDecoder::~TextDecoder() = default;

void TextDecoder::Decode(std::string_view bytes, const Take& take) { Convert(bytes, false, take); }

void TextDecoder::Finish(const Take& take) { Convert({}, true, take); }

void TextDecoder::Convert(std::string_view bytes, bool flush, const Take& take)
{
    // ICU takes no null source, even an empty one.
    static constexpr char Nothing[] = "";
    const char* source = bytes.empty() ? Nothing : bytes.data();
    const char* const sourceEnd = source + bytes.size();
    // Each round fills the output buffer at most once: 102400 bytes of ASCII in windows-1252 come
    // out as 65536 and then 36864.
    for (;;) {
        char* target = out_.get();
        UErrorCode status = U_ZERO_ERROR;
        // Resets the converters on the first call only; a later reset would lose a cut character.
        ucnv_convertEx(utf8_.get(), source_.get(), &target, out_.get() + OutBytes, &source, sourceEnd, pivot_.get(),
                       &pivotSource_, &pivotTarget_, pivot_.get() + PivotUnits, !started_, flush, &status);
        started_ = true;
        // Handed on before the status is looked at, so output made ahead of a failure still
        // reaches the caller.
        if (target != out_.get())
            take(std::string_view(out_.get(), static_cast<std::size_t>(target - out_.get())));
        if (status == U_BUFFER_OVERFLOW_ERROR)
            continue;
        if (U_FAILURE(status))
            throw Exception(std::string("cannot decode the text: ") + u_errorName(status));
        return;
    }
}

}  // namespace lexitally
