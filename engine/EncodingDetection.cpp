#include "EncodingDetection.h"

#include <unicode/ucsdet.h>

#include <algorithm>
#include <climits>
#include <iterator>
#include <memory>

#include "TextDecoder.h"

namespace lexitally {

ByteOrderMark ByteOrderMarkAt(std::string_view start)
{
    // UTF-32LE before UTF-16LE, whose mark begins it.
    static constexpr ByteOrderMark Marks[] = {
        {"UTF-32LE", 4}, {"UTF-32BE", 4}, {"UTF-8", 3}, {"UTF-16LE", 2}, {"UTF-16BE", 2}};
    static constexpr std::string_view Bytes[] = {
        {"\xFF\xFE\0\0", 4}, {"\0\0\xFE\xFF", 4}, "\xEF\xBB\xBF", "\xFF\xFE", "\xFE\xFF"};
    for (std::size_t i = 0; i < std::size(Marks); ++i) {
        if (start.starts_with(Bytes[i]))
            return Marks[i];
    }
    return {};
}

std::string DetectEncoding(std::string_view sample, bool mayBeUtf8)
{
    struct Close {
        void operator()(UCharsetDetector* detector) const { ucsdet_close(detector); }
    };
    UErrorCode status = U_ZERO_ERROR;
    const std::unique_ptr<UCharsetDetector, Close> detector(ucsdet_open(&status));
    if (U_FAILURE(status))
        return {};
    ucsdet_setText(detector.get(), sample.data(), static_cast<int32_t>(std::min<std::size_t>(sample.size(), INT_MAX)),
                   &status);
    int32_t count = 0;
    const UCharsetMatch** matches = ucsdet_detectAll(detector.get(), &count, &status);
    if (U_FAILURE(status))
        return {};
    // Best first. No threshold on the confidence: a right answer may come
    // with a modest one (KOI8-R on Russian prose, for one). Some names are
    // no converter's ("IBM424_rtl"); the next match is taken then. UTF-16 and
    // UTF-32 text without a NUL byte would have no ASCII character at all, not
    // even a space; on a short text in a code page the detector may still
    // guess them.
    const bool holdsNul = sample.find('\0') != std::string_view::npos;
    for (int32_t i = 0; i < count; ++i) {
        UErrorCode matchStatus = U_ZERO_ERROR;
        const char* name = ucsdet_getName(matches[i], &matchStatus);
        if (U_FAILURE(matchStatus) || name == nullptr || ucsdet_getConfidence(matches[i], &matchStatus) <= 0)
            continue;
        const std::string_view found(name);
        if (!holdsNul && (found.starts_with("UTF-16") || found.starts_with("UTF-32")))
            continue;
        // Mostly ASCII with a byte of a code page here and there may pass for
        // UTF-8 with the detector.
        if (!mayBeUtf8 && found == "UTF-8")
            continue;
        if (TextDecoder::IsKnownEncoding(name))
            return name;
    }
    return {};
}

}  // namespace lexitally
