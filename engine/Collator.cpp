#include "Collator.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <new>
#include <string_view>
#include <vector>

#include <unicode/ucol.h>
#include <unicode/ucoleitr.h>
#include <unicode/uiter.h>
#include <unicode/uloc.h>
#include <unicode/ures.h>
#include <unicode/uset.h>
#include <unicode/ustring.h>
#include <unicode/utf16.h>
#include <unicode/utf8.h>

#include "Exception.h"
#include "Utf8Validator.h"

namespace lexitally {

namespace {

// "en_US.UTF-8@euro" -> "en_US".
std::string_view BaseName(std::string_view posixName) { return posixName.substr(0, posixName.find_first_of(".@")); }

bool IsRootName(std::string_view base)
{
    return base.empty() || base == "C" || base == "POSIX" || base == "en_US_POSIX";
}

// "en_US.UTF-8@euro" -> "en_US"; the POSIX defaults -> "" (root).
std::string IcuLocaleId(std::string_view posixName)
{
    const std::string_view base = BaseName(posixName);
    return IsRootName(base) ? std::string() : std::string(base);
}

void ThrowIfFailed(UErrorCode status)
{
    if (status == U_MEMORY_ALLOCATION_ERROR)
        throw OutOfMemoryError();
    if (U_FAILURE(status))
        throw Exception(std::string("Collation failed: ") + u_errorName(status));
}

constexpr unsigned LastAscii = 0x7F;

// The lone surrogates that stand for the bytes of ill-formed sequences,
// which are all 0x80 or above.
constexpr UChar EscapedByteBase = 0xDC00;

// UTF-8 that holds ill-formed sequences to UTF-16, each of their bytes as
// EscapedByteBase plus its value; returns the UTF-16 length. `out` has room
// for one unit per byte.
int32_t ToUtf16EscapingBytes(std::string_view text, UChar* out)
{
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    const auto length = static_cast<int32_t>(text.size());
    int32_t written = 0;
    for (int32_t i = 0; i < length;) {
        const int32_t start = i;
        UChar32 c = 0;
        U8_NEXT(bytes, i, length, c);
        if (c >= 0) {
            U16_APPEND_UNSAFE(out, written, c);
            continue;
        }
        for (int32_t k = start; k < i; ++k)
            out[written++] = static_cast<UChar>(EscapedByteBase + bytes[k]);
    }
    return written;
}

// UTF-8 to UTF-16. ICU's converter marks where ill-formed sequences were,
// so a well-formed text, nearly every one, is converted once.
void ToUtf16(std::string_view text, std::vector<UChar>& out)
{
    out.resize(text.size() + 1);
    int32_t length = 0;
    int32_t substitutions = 0;
    UErrorCode status = U_ZERO_ERROR;
    u_strFromUTF8WithSub(out.data(), static_cast<int32_t>(out.size()), &length, text.data(),
                         static_cast<int32_t>(text.size()), 0xFFFD, &substitutions, &status);
    ThrowIfFailed(status);
    if (substitutions != 0)
        length = ToUtf16EscapingBytes(text, out.data());
    out.resize(static_cast<std::size_t>(length));
}

// Ill-formed UTF-8 read as ToUtf16EscapingBytes() would convert it, one
// UTF-16 unit at a time, so that comparing a long word makes no copy of it
// at twice its size. The iterator's fields hold what ICU's own UTF-8
// iterator keeps there: `start` is the byte where the current character
// begins, `index` the UTF-16 index, `limit` the byte length, `length` the
// UTF-16 length once known (else -1), and `reservedField` 1 between the two
// units of a supplementary character.

// A character of well-formed UTF-8, or one escaped byte, and its length.
struct EscapedCharacter {
    UChar32 c;
    int32_t bytes;
};

const uint8_t* BytesOf(const UCharIterator* iterator) { return static_cast<const uint8_t*>(iterator->context); }

EscapedCharacter CharacterAt(const uint8_t* bytes, int32_t at, int32_t length)
{
    int32_t end = at;
    UChar32 c = 0;
    U8_NEXT(bytes, end, length, c);
    if (c < 0)
        return {EscapedByteBase + bytes[at], 1};  // the next byte of the sequence starts anew
    return {c, end - at};
}

// The character that ends at `end`: a well-formed one whose lead byte is at
// most 4 bytes back, else the byte before `end` alone. Reading forward from
// the start meets the same one, as no ill-formed sequence swallows a lead byte.
EscapedCharacter CharacterBefore(const uint8_t* bytes, int32_t end)
{
    for (int32_t from = end - 1; from >= 0 && from >= end - U8_MAX_LENGTH; --from) {
        int32_t next = from;
        UChar32 c = 0;
        U8_NEXT(bytes, next, end, c);
        if (c >= 0 && next == end)
            return {c, end - from};
        if (!U8_IS_TRAIL(bytes[from]))
            break;
    }
    return {EscapedByteBase + bytes[end - 1], 1};
}

UChar32 U_CALLCONV EscapingCurrent(UCharIterator* iterator)
{
    if (iterator->start >= iterator->limit)
        return U_SENTINEL;
    const UChar32 c = CharacterAt(BytesOf(iterator), iterator->start, iterator->limit).c;
    if (c <= 0xFFFF)
        return c;
    return iterator->reservedField != 0 ? U16_TRAIL(c) : U16_LEAD(c);
}

UChar32 U_CALLCONV EscapingNext(UCharIterator* iterator)
{
    if (iterator->start >= iterator->limit)
        return U_SENTINEL;
    const EscapedCharacter character = CharacterAt(BytesOf(iterator), iterator->start, iterator->limit);
    ++iterator->index;
    if (character.c > 0xFFFF && iterator->reservedField == 0) {
        iterator->reservedField = 1;
        return U16_LEAD(character.c);
    }
    iterator->start += character.bytes;
    const bool trail = iterator->reservedField != 0;
    iterator->reservedField = 0;
    return trail ? U16_TRAIL(character.c) : character.c;
}

UChar32 U_CALLCONV EscapingPrevious(UCharIterator* iterator)
{
    if (iterator->reservedField != 0) {
        iterator->reservedField = 0;
        --iterator->index;
        return U16_LEAD(CharacterAt(BytesOf(iterator), iterator->start, iterator->limit).c);
    }
    if (iterator->start <= 0)
        return U_SENTINEL;
    const EscapedCharacter character = CharacterBefore(BytesOf(iterator), iterator->start);
    iterator->start -= character.bytes;
    --iterator->index;
    if (character.c > 0xFFFF) {
        iterator->reservedField = 1;
        return U16_TRAIL(character.c);
    }
    return character.c;
}

int32_t Utf16Length(UCharIterator* iterator)
{
    if (iterator->length < 0) {
        const uint8_t* bytes = BytesOf(iterator);
        int32_t length = 0;
        for (int32_t at = 0; at < iterator->limit;) {
            const EscapedCharacter character = CharacterAt(bytes, at, iterator->limit);
            at += character.bytes;
            length += U16_LENGTH(character.c);
        }
        iterator->length = length;
    }
    return iterator->length;
}

int32_t U_CALLCONV EscapingGetIndex(UCharIterator* iterator, UCharIteratorOrigin origin)
{
    switch (origin) {
    case UITER_ZERO:
    case UITER_START:
        return 0;
    case UITER_CURRENT:
        return iterator->index;
    case UITER_LIMIT:
    case UITER_LENGTH:
        return Utf16Length(iterator);
    }
    return -1;
}

// Collation moves back and forth by a few units, or to the start.
int32_t U_CALLCONV EscapingMove(UCharIterator* iterator, int32_t delta, UCharIteratorOrigin origin)
{
    int32_t target = 0;
    switch (origin) {
    case UITER_ZERO:
    case UITER_START:
        target = delta;
        break;
    case UITER_CURRENT:
        target = iterator->index + delta;
        break;
    case UITER_LIMIT:
    case UITER_LENGTH:
        target = Utf16Length(iterator) + delta;
        break;
    default:
        return -1;
    }
    if (target <= 0) {
        iterator->start = iterator->index = iterator->reservedField = 0;
        return 0;
    }
    while (iterator->index < target && EscapingNext(iterator) >= 0) {}
    while (iterator->index > target)
        EscapingPrevious(iterator);
    return iterator->index;
}

UBool U_CALLCONV EscapingHasNext(UCharIterator* iterator) { return iterator->start < iterator->limit; }

UBool U_CALLCONV EscapingHasPrevious(UCharIterator* iterator)
{
    return iterator->start > 0 || iterator->reservedField != 0;
}

uint32_t U_CALLCONV EscapingGetState(const UCharIterator*) { return UITER_NO_STATE; }

void U_CALLCONV EscapingSetState(UCharIterator*, uint32_t, UErrorCode* status)
{
    if (status != nullptr && U_SUCCESS(*status))
        *status = U_UNSUPPORTED_ERROR;
}

UCharIterator EscapingIterator(std::string_view text)
{
    UCharIterator iterator{};
    iterator.context = text.data();
    iterator.length = -1;
    iterator.limit = static_cast<int32_t>(text.size());
    iterator.getIndex = EscapingGetIndex;
    iterator.move = EscapingMove;
    iterator.hasNext = EscapingHasNext;
    iterator.hasPrevious = EscapingHasPrevious;
    iterator.current = EscapingCurrent;
    iterator.next = EscapingNext;
    iterator.previous = EscapingPrevious;
    iterator.getState = EscapingGetState;
    iterator.setState = EscapingSetState;
    return iterator;
}

struct ElementsCloser {
    void operator()(UCollationElements* elements) const { ucol_closeElements(elements); }
};

// Calls `visit` with each collation element of `text` (32 bits each, as
// ICU's iterator gives them) until it returns false.
template <typename Visit>
void VisitElements(const UCollator* collator, std::u16string_view text, Visit visit)
{
    UErrorCode status = U_ZERO_ERROR;
    const std::unique_ptr<UCollationElements, ElementsCloser> elements(
        ucol_openElements(collator, text.data(), static_cast<int32_t>(text.size()), &status));
    ThrowIfFailed(status);
    for (;;) {
        const int32_t element = ucol_next(elements.get(), &status);
        ThrowIfFailed(status);
        if (element == UCOL_NULLORDER || !visit(static_cast<uint32_t>(element)))
            return;
    }
}

// A 64-bit element comes as two: the second, marked so, holds the rest of
// its primary weight.
bool IsContinuation(uint32_t element) { return (element & 0xC0) == 0xC0; }

std::uint32_t FirstPrimary(const UCollator* collator, std::u16string_view text)
{
    std::uint32_t primary = 0;
    VisitElements(collator, text, [&](uint32_t element) {
        primary = static_cast<std::uint32_t>(ucol_primaryOrder(static_cast<int32_t>(element)));
        return primary == 0;
    });
    return primary;
}

}  // namespace

void Collator::Closer::operator()(UCollator* collator) const { ucol_close(collator); }

namespace {

// The root collation's order of the ASCII characters that have a weight: each
// has a primary weight of its own, but a capital letter shares its small
// letter's. The other control characters have no weight at all.
constexpr std::string_view RootAsciiOrder =
    "\t\n\v\f\r _-,;:!?.'\"()[]{}@*/\\&#%`^+<=>|~$0123456789abcdefghijklmnopqrstuvwxyz";

// Classes as ComputeAsciiClasses() numbers them: the characters' places in
// that order, from 1.
constexpr std::array<std::uint8_t, 256> RootAsciiClasses = [] {
    std::array<std::uint8_t, 256> classes{};
    for (unsigned c = 0; c <= LastAscii; ++c)
        classes[c] = Collator::IgnorableAscii;
    for (std::size_t i = 0; i < RootAsciiOrder.size(); ++i) {
        const auto c = static_cast<unsigned char>(RootAsciiOrder[i]);
        classes[c] = static_cast<std::uint8_t>(i + 1);
        if (c >= 'a' && c <= 'z')
            classes[c - 'a' + 'A'] = classes[c];
    }
    return classes;
}();

}  // namespace

Collator::Collator(std::string_view locale) : localeId_(IcuLocaleId(locale))
{
    // The root collation's ASCII classes are known without ICU, so a text of
    // ASCII words is ranked without loading ICU at all.
    if (localeId_.empty()) {
        asciiClasses_ = RootAsciiClasses;
        return;
    }
    Icu();
    ComputeAsciiClasses();
}

const UCollator* Collator::Icu() const
{
    if (collator_ == nullptr) {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<UCollator, Closer> opened(ucol_open(localeId_.c_str(), &status));
        ThrowIfFailed(status);
        ucol_setStrength(opened.get(), UCOL_SECONDARY);
        collator_ = std::move(opened);
    }
    return collator_.get();
}

namespace {

// Whether `found` holds for an item of the set of what the collator's
// tailoring changes: a range of code points (`string` empty) or a sequence,
// contractions and the contexts of context rules among them. A set that
// cannot be read counts as found.
template <typename Found>
bool AnyTailored(const UCollator* collator, Found found)
{
    UErrorCode status = U_ZERO_ERROR;
    USet* tailored = ucol_getTailoredSet(collator, &status);
    if (U_FAILURE(status))
        return true;
    bool any = false;
    const int32_t items = uset_getItemCount(tailored);
    for (int32_t i = 0; !any && i < items; ++i) {
        UChar32 start = 0, end = 0;
        UChar string[64];
        UErrorCode itemStatus = U_ZERO_ERROR;
        const int32_t length = uset_getItem(tailored, i, &start, &end, string, 64, &itemStatus);
        any = U_FAILURE(itemStatus) || found(start, std::u16string_view(string, static_cast<std::size_t>(length)));
    }
    uset_close(tailored);
    return any;
}

// Whether a locale tailors an ASCII character or a sequence made only of
// ASCII characters.
bool TailorsAscii(const UCollator* collator)
{
    return AnyTailored(collator, [](UChar32 start, std::u16string_view string) {
        if (string.empty())
            return start <= static_cast<UChar32>(LastAscii);
        return std::ranges::all_of(string, [](char16_t c) { return c <= LastAscii; });
    });
}

// Whether each ASCII character's weights decide alone: the root collation has
// no contraction or expansion among ASCII characters, but settings that weigh
// characters together or a tailoring may bring some.
bool AsciiCharactersStandAlone(const UCollator* collator)
{
    UErrorCode status = U_ZERO_ERROR;
    if (ucol_getAttribute(collator, UCOL_ALTERNATE_HANDLING, &status) != UCOL_NON_IGNORABLE ||
        ucol_getAttribute(collator, UCOL_CASE_LEVEL, &status) != UCOL_OFF ||
        ucol_getAttribute(collator, UCOL_NUMERIC_COLLATION, &status) != UCOL_OFF || U_FAILURE(status))
        return false;
    return !TailorsAscii(collator);
}

}  // namespace

void Collator::ComputeAsciiClasses()
{
    if (!AsciiCharactersStandAlone(Icu()))
        return;

    // One primary weight each, all with the same secondary weight, or no
    // weight at all (control characters); classes number the distinct
    // primaries in their order.
    std::array<std::string, 256> primaries;
    const std::string commonSecondary = [this] {
        const std::string key = SortKey("a");
        return key.substr(key.find('\x01') + 1);
    }();
    std::vector<std::string> distinct;
    for (unsigned c = 0; c <= LastAscii; ++c) {
        const std::string key = SortKey(std::string(1, static_cast<char>(c)));
        const auto separator = key.find('\x01');
        if (separator == std::string::npos)
            return;
        const std::string secondary = key.substr(separator + 1);
        if (separator == 0 && secondary.empty())
            continue;  // completely ignorable
        if (separator == 0 || secondary != commonSecondary)
            return;
        primaries[c] = key.substr(0, separator);
        distinct.push_back(primaries[c]);
    }
    std::sort(distinct.begin(), distinct.end());
    distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
    if (distinct.size() >= IgnorableAscii)
        return;
    for (unsigned c = 0; c <= LastAscii; ++c) {
        if (primaries[c].empty()) {
            asciiClasses_[c] = IgnorableAscii;
            continue;
        }
        const auto rank = std::lower_bound(distinct.begin(), distinct.end(), primaries[c]) - distinct.begin();
        asciiClasses_[c] = static_cast<std::uint8_t>(rank + 1);
    }
}

Collator::~Collator() = default;

bool Collator::SpaceSeparatesWords() const
{
    UErrorCode status = U_ZERO_ERROR;
    if (ucol_getAttribute(Icu(), UCOL_ALTERNATE_HANDLING, &status) != UCOL_NON_IGNORABLE || U_FAILURE(status) ||
        SpacePrimary() == 0)
        return false;
    // The root collation has no contraction or context rule that holds a
    // space, so only a tailoring can bring one. Its set is read in well under
    // a millisecond for most locales, where the list of all contractions took
    // several.
    return !AnyTailored(Icu(), [](UChar32, std::u16string_view string) { return string.find(u' ') != string.npos; });
}

std::uint32_t Collator::SpacePrimary() const { return FirstPrimary(Icu(), u" "); }

bool Collator::PrimariesAbove(std::string_view text, std::uint32_t primary) const
{
    thread_local std::vector<UChar> utf16;
    ToUtf16(text, utf16);
    bool above = true;
    VisitElements(Icu(), std::u16string_view(utf16.data(), utf16.size()), [&](uint32_t element) {
        const auto own = static_cast<std::uint32_t>(ucol_primaryOrder(static_cast<int32_t>(element)));
        // Compared by their upper 16 bits, a weight that shares them with
        // `primary` counts as not above it.
        above = IsContinuation(element) || own == 0 || own > primary;
        return above;
    });
    return above;
}

int Collator::Compare(std::string_view a, std::string_view b) const
{
    UErrorCode status = U_ZERO_ERROR;
    UCollationResult result = UCOL_EQUAL;
    if (Utf8Validator::IsValid(a, true) && Utf8Validator::IsValid(b, true)) {
        result = ucol_strcollUTF8(Icu(), a.data(), static_cast<int32_t>(a.size()), b.data(),
                                  static_cast<int32_t>(b.size()), &status);
    } else {
        // ICU's UTF-8 comparison would read every ill-formed sequence as U+FFFD.
        UCharIterator first = EscapingIterator(a);
        UCharIterator second = EscapingIterator(b);
        result = ucol_strcollIter(Icu(), &first, &second, &status);
    }
    ThrowIfFailed(status);
    return result == UCOL_LESS ? -1 : result == UCOL_EQUAL ? 0 : 1;
}

void Collator::AppendSortKey(std::string_view text, std::string& key) const
{
    thread_local std::vector<UChar> utf16;
    ToUtf16(text, utf16);
    const std::size_t start = key.size();
    // A secondary-strength key rarely needs more than 3 bytes per character;
    // a long text is measured first rather than given room for the worst.
    constexpr std::size_t LongText = 64 * 1024;
    std::size_t capacity = 3 * utf16.size() + 16;
    if (utf16.size() > LongText) {
        const int32_t needed = ucol_getSortKey(Icu(), utf16.data(), static_cast<int32_t>(utf16.size()), nullptr, 0);
        if (needed <= 0)
            throw Exception("Collation failed");
        capacity = static_cast<std::size_t>(needed);
    }
    for (;;) {
        key.resize(start + capacity);
        const int32_t needed =
            ucol_getSortKey(Icu(), utf16.data(), static_cast<int32_t>(utf16.size()),
                            reinterpret_cast<uint8_t*>(key.data() + start), static_cast<int32_t>(capacity));
        if (needed <= 0)
            throw Exception("Collation failed");
        if (static_cast<std::size_t>(needed) <= capacity) {
            key.resize(start + static_cast<std::size_t>(needed) - 1);  // drop the trailing 0
            if (utf16.size() > LongText)
                std::vector<UChar>().swap(utf16);  // not kept for the thread's lifetime
            return;
        }
        capacity = static_cast<std::size_t>(needed);
    }
}

std::string Collator::SortKey(std::string_view text) const
{
    std::string key;
    AppendSortKey(text, key);
    return key;
}

bool Collator::IsKnownLocale(std::string_view locale)
{
    const std::string_view base = BaseName(locale);
    if (IsRootName(base))
        return !base.empty() || locale.empty();  // ".UTF-8" and "../../etc" name none
    // ICU would read other characters as separators or leave them out,
    // taking the name for another.
    const auto isIdCharacter = [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
    };
    if (!std::all_of(base.begin(), base.end(), isIdCharacter))
        return false;
    const std::string id(base);

    UErrorCode status = U_ZERO_ERROR;
    ures_close(ures_open(nullptr, id.c_str(), &status));
    if (status == U_ZERO_ERROR)
        return true;  // ICU has data for this very locale, or an alias for it
    if (U_FAILURE(status))
        return false;

    // ICU fell back to a more general locale; the name still counts when it
    // only adds a region ICU knows to a language whose collation ICU finds
    // ("fy_DE").
    status = U_ZERO_ERROR;
    const std::unique_ptr<UCollator, Closer> collator(ucol_open(id.c_str(), &status));
    if (U_FAILURE(status))
        return false;
    const char* valid = ucol_getLocaleByType(collator.get(), ULOC_VALID_LOCALE, &status);
    if (U_FAILURE(status) || valid == nullptr || *valid == '\0' || std::string_view(valid) == "root")
        return false;
    char part[ULOC_FULLNAME_CAPACITY];
    if (uloc_getVariant(id.c_str(), part, sizeof part, &status) != 0 || U_FAILURE(status))
        return false;
    const int32_t regionLength = uloc_getCountry(id.c_str(), part, sizeof part, &status);
    return U_SUCCESS(status) && (regionLength == 0 || *uloc_getISO3Country(id.c_str()) != '\0');
}

bool Collator::HasKeywords(std::string_view locale)
{
    const std::size_t at = locale.find('@');
    if (at != std::string_view::npos && locale.find('=', at) != std::string_view::npos)
        return true;
    // A subtag of one letter after the language opens an extension.
    const std::string_view base = BaseName(locale);
    for (std::size_t start = base.find_first_of("-_"); start != std::string_view::npos;) {
        const std::size_t end = base.find_first_of("-_", start + 1);
        if ((end == std::string_view::npos ? base.size() : end) - start == 2)
            return true;
        start = end;
    }
    return false;
}

Collator::LocaleSetting Collator::UserLocale() { return detail::CollationLocale(); }

std::unique_ptr<Collator> Collator::ForUserLocale(std::optional<LocaleSetting>* unusable)
{
    LocaleSetting setting = UserLocale();
    try {
        return std::make_unique<Collator>(setting.value);
    } catch (const OutOfMemoryError&) {
        throw;
    } catch (const Exception&) {
        if (unusable != nullptr)
            *unusable = std::move(setting);
        // ICU would otherwise make its own default locale of the same value
        // when it first needs one, and some versions (76) crash on it.
        UErrorCode status = U_ZERO_ERROR;
        uloc_setDefault("en_US_POSIX", &status);
        return std::make_unique<Collator>("");
    }
}

const Collator& Collator::UserDefault()
{
    static const std::unique_ptr<Collator> collator = ForUserLocale();
    return *collator;
}

}  // namespace lexitally
