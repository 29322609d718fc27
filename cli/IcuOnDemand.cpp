// lexitally-rank is not linked with ICU: it loads ICU the first time a run
// needs it, for a word that is not ASCII, a locale other than the root one,
// the Unicode word rule, phrases or a text to decode. A text of ASCII words in
// the root collation is ranked without it, and loading and relocating ICU's
// libraries is a large part of a short run's time.
//
// Each ICU function the engine calls is defined here under ICU's own
// (versioned) name and passes the call on to the loaded library. A function
// left out shows as an undefined symbol when lexitally-rank is linked. The
// libraries are found and loaded in IcuLibraryPosix.cpp or
// IcuLibraryWindows.cpp.
#include <string>

#include <unicode/ubrk.h>
#include <unicode/uchar.h>
#include <unicode/ucnv.h>
#include <unicode/ucnv_cb.h>
#include <unicode/ucol.h>
#include <unicode/ucoleitr.h>
#include <unicode/ucsdet.h>
#include <unicode/uloc.h>
#include <unicode/ures.h>
#include <unicode/uset.h>
#include <unicode/ustring.h>
#include <unicode/utext.h>
#include <unicode/uvernum.h>

#include "IcuLibrary.h"

namespace {

// Turns a symbol name into a typed function pointer. Function must itself be a pointer type, such
// as decltype(&ucol_close). It cannot be deduced from the argument, so a call has to spell it out,
// and nothing here compares it with the symbol found: the two agree only because LEXITALLY_FORWARD
// builds both from the same `name`. A call written by hand with the type of one function and the
// name of another would compile, then call through the wrong signature. Being in the unnamed
// namespace, the template adds no outside name that could clash with ICU's.
template <typename Function>
Function IcuFunction(const char* name)
{
    // Runs when a forwarder is first called, not at program start, since its caller initialises a
    // function-local static. The string has to match the exported symbol exactly, suffix included:
    // "ucol_open_72", not "ucol_open", where the library carries versioned names. The cast is
    // explicit because no implicit conversion leads to an arbitrary function pointer type; it
    // changes the type, not the address. The forwarders keep the pointer until the program ends,
    // so the library must stay loaded once a call has been made: after unloading it, their stored
    // pointers would lead nowhere.
    return reinterpret_cast<Function>(lexitally::cli::IcuFunctionAddress(name));
}

}  // namespace

// ICU's headers rename each function to carry the version ("ucol_open" is
// ucol_open_72), so `name` is the versioned one, the symbol the library has.
#define LEXITALLY_STRING(text) #text
// The step through a second macro lets the argument expand before it becomes text, as # takes its
// operand unexpanded. With version 72, LEXITALLY_SYMBOL(ucol_open) first becomes
// LEXITALLY_STRING(ucol_open_72) and then "ucol_open_72", while LEXITALLY_STRING(ucol_open) used
// directly gives "ucol_open". Inside LEXITALLY_FORWARD the name arrives already expanded, because
// `name` is not an operand of # or ## there; putting #name into that macro would lose the suffix.
// The renaming comes from the ICU headers included above, so a function whose header is missing
// would keep its plain name.
#define LEXITALLY_SYMBOL(name) LEXITALLY_STRING(name)
// Defines one forwarder. `parameters` and `arguments` bring their own parentheses, which keep
// their commas within one macro argument: for ucol_next the last line becomes "return
// function(elems, status);". A void function works too, as C++ lets it return a void expression.
// The static is initialised once, even with several threads calling, so each function is looked up
// by its first call and later ones reuse the pointer. decltype(&name) names the function being
// defined without calling it. Parameters that differ from ICU's declaration clash with it, but two
// arguments of the same type swapped in `arguments` would compile unnoticed, so keep their order.
#define LEXITALLY_FORWARD(result, name, parameters, arguments)                                                         \
    U_CAPI result U_EXPORT2 name parameters                                                                            \
    {                                                                                                                  \
        static const auto function = IcuFunction<decltype(&name)>(LEXITALLY_SYMBOL(name));                             \
        return function arguments;                                                                                     \
    }

// clang-format off
LEXITALLY_FORWARD(const char*, u_errorName, (UErrorCode code), (code))
LEXITALLY_FORWARD(int32_t, u_getIntPropertyValue, (UChar32 c, UProperty which), (c, which))
LEXITALLY_FORWARD(UChar*, u_strFromUTF8WithSub,
                  (UChar* dest, int32_t destCapacity, int32_t* pDestLength, const char* src, int32_t srcLength,
                   UChar32 subchar, int32_t* pNumSubstitutions, UErrorCode* pErrorCode),
                  (dest, destCapacity, pDestLength, src, srcLength, subchar, pNumSubstitutions, pErrorCode))

LEXITALLY_FORWARD(UBreakIterator*, ubrk_open,
                  (UBreakIteratorType type, const char* locale, const UChar* text, int32_t textLength,
                   UErrorCode* status),
                  (type, locale, text, textLength, status))
LEXITALLY_FORWARD(void, ubrk_setUText, (UBreakIterator* bi, UText* text, UErrorCode* status), (bi, text, status))
LEXITALLY_FORWARD(int32_t, ubrk_first, (UBreakIterator* bi), (bi))
LEXITALLY_FORWARD(int32_t, ubrk_next, (UBreakIterator* bi), (bi))
LEXITALLY_FORWARD(int32_t, ubrk_getRuleStatus, (UBreakIterator* bi), (bi))
LEXITALLY_FORWARD(void, ubrk_close, (UBreakIterator* bi), (bi))

LEXITALLY_FORWARD(UConverter*, ucnv_open, (const char* converterName, UErrorCode* err), (converterName, err))
LEXITALLY_FORWARD(void, ucnv_close, (UConverter* converter), (converter))
LEXITALLY_FORWARD(int, ucnv_compareNames, (const char* name1, const char* name2), (name1, name2))
LEXITALLY_FORWARD(void, ucnv_setToUCallBack,
                  (UConverter* converter, UConverterToUCallback newAction, const void* newContext,
                   UConverterToUCallback* oldAction, const void** oldContext, UErrorCode* err),
                  (converter, newAction, newContext, oldAction, oldContext, err))
LEXITALLY_FORWARD(void, ucnv_cbToUWriteUChars,
                  (UConverterToUnicodeArgs* args, const UChar* source, int32_t length, int32_t offsetIndex,
                   UErrorCode* err),
                  (args, source, length, offsetIndex, err))
LEXITALLY_FORWARD(void, ucnv_convertEx,
                  (UConverter* targetCnv, UConverter* sourceCnv, char** target, const char* targetLimit,
                   const char** source, const char* sourceLimit, UChar* pivotStart, UChar** pivotSource,
                   UChar** pivotTarget, const UChar* pivotLimit, UBool reset, UBool flush, UErrorCode* pErrorCode),
                  (targetCnv, sourceCnv, target, targetLimit, source, sourceLimit, pivotStart, pivotSource,
                   pivotTarget, pivotLimit, reset, flush, pErrorCode))

LEXITALLY_FORWARD(UCollator*, ucol_open, (const char* loc, UErrorCode* status), (loc, status))
LEXITALLY_FORWARD(void, ucol_close, (UCollator* coll), (coll))
LEXITALLY_FORWARD(void, ucol_setStrength, (UCollator* coll, UCollationStrength strength), (coll, strength))
LEXITALLY_FORWARD(UColAttributeValue, ucol_getAttribute,
                  (const UCollator* coll, UColAttribute attr, UErrorCode* status), (coll, attr, status))
LEXITALLY_FORWARD(const char*, ucol_getLocaleByType,
                  (const UCollator* coll, ULocDataLocaleType type, UErrorCode* status), (coll, type, status))
LEXITALLY_FORWARD(USet*, ucol_getTailoredSet, (const UCollator* coll, UErrorCode* status), (coll, status))
LEXITALLY_FORWARD(int32_t, ucol_getSortKey,
                  (const UCollator* coll, const UChar* source, int32_t sourceLength, uint8_t* result,
                   int32_t resultLength),
                  (coll, source, sourceLength, result, resultLength))
LEXITALLY_FORWARD(UCollationResult, ucol_strcollUTF8,
                  (const UCollator* coll, const char* source, int32_t sourceLength, const char* target,
                   int32_t targetLength, UErrorCode* status),
                  (coll, source, sourceLength, target, targetLength, status))
LEXITALLY_FORWARD(UCollationResult, ucol_strcollIter,
                  (const UCollator* coll, UCharIterator* sIter, UCharIterator* tIter, UErrorCode* status),
                  (coll, sIter, tIter, status))
LEXITALLY_FORWARD(UCollationElements*, ucol_openElements,
                  (const UCollator* coll, const UChar* text, int32_t textLength, UErrorCode* status),
                  (coll, text, textLength, status))
LEXITALLY_FORWARD(int32_t, ucol_next, (UCollationElements* elems, UErrorCode* status), (elems, status))
LEXITALLY_FORWARD(void, ucol_closeElements, (UCollationElements* elems), (elems))
LEXITALLY_FORWARD(int32_t, ucol_primaryOrder, (int32_t order), (order))

LEXITALLY_FORWARD(UCharsetDetector*, ucsdet_open, (UErrorCode* status), (status))
LEXITALLY_FORWARD(void, ucsdet_setText,
                  (UCharsetDetector* ucsd, const char* textIn, int32_t len, UErrorCode* status),
                  (ucsd, textIn, len, status))
LEXITALLY_FORWARD(const UCharsetMatch**, ucsdet_detectAll,
                  (UCharsetDetector* ucsd, int32_t* matchesFound, UErrorCode* status), (ucsd, matchesFound, status))
LEXITALLY_FORWARD(const char*, ucsdet_getName, (const UCharsetMatch* ucsm, UErrorCode* status), (ucsm, status))
LEXITALLY_FORWARD(int32_t, ucsdet_getConfidence, (const UCharsetMatch* ucsm, UErrorCode* status), (ucsm, status))
LEXITALLY_FORWARD(void, ucsdet_close, (UCharsetDetector* ucsd), (ucsd))

LEXITALLY_FORWARD(int32_t, uloc_getCountry,
                  (const char* localeID, char* country, int32_t countryCapacity, UErrorCode* err),
                  (localeID, country, countryCapacity, err))
LEXITALLY_FORWARD(int32_t, uloc_getVariant,
                  (const char* localeID, char* variant, int32_t variantCapacity, UErrorCode* err),
                  (localeID, variant, variantCapacity, err))
LEXITALLY_FORWARD(const char*, uloc_getISO3Country, (const char* localeID), (localeID))
LEXITALLY_FORWARD(void, uloc_setDefault, (const char* localeID, UErrorCode* status), (localeID, status))
LEXITALLY_FORWARD(UResourceBundle*, ures_open,
                  (const char* packageName, const char* locale, UErrorCode* status), (packageName, locale, status))
LEXITALLY_FORWARD(void, ures_close, (UResourceBundle* resourceBundle), (resourceBundle))

LEXITALLY_FORWARD(int32_t, uset_getItemCount, (const USet* set), (set))
LEXITALLY_FORWARD(int32_t, uset_getItem,
                  (const USet* set, int32_t itemIndex, UChar32* start, UChar32* end, UChar* str,
                   int32_t strCapacity, UErrorCode* ec),
                  (set, itemIndex, start, end, str, strCapacity, ec))
LEXITALLY_FORWARD(void, uset_close, (USet* set), (set))

LEXITALLY_FORWARD(UText*, utext_openUTF8, (UText* ut, const char* s, int64_t length, UErrorCode* status),
                  (ut, s, length, status))
LEXITALLY_FORWARD(UText*, utext_close, (UText* ut), (ut))
// clang-format on
