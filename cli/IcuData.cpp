#include "IcuData.h"

#ifdef LEXITALLY_STATIC_ICU

#include <cstdint>
#include <string>

#include <dlfcn.h>

#include <unicode/udata.h>
#include <unicode/utypes.h>
#include <unicode/uvernum.h>

#include "Exception.h"

#define LEXITALLY_STRING_OF(name) #name
#define LEXITALLY_STRING(name) LEXITALLY_STRING_OF(name)

namespace {

// The layout of an ICU common data package with an empty table of contents.
struct EmptyIcuData {
    std::uint16_t headerSize;
    std::uint8_t magic1;
    std::uint8_t magic2;
    UDataInfo info;
    char padding[8];
    std::uint32_t count;
    std::uint32_t reserved;
};

}  // namespace

// ICU's static library refers to its data by this symbol directly, and a
// program that takes it from the shared data library gets a copy of all
// 30 MB at start-up. Defined here as an empty package instead, so that no
// copy is made; UseSystemIcuData hands ICU the real one, which it then
// searches first.
extern "C" alignas(16) const EmptyIcuData U_ICUDATA_ENTRY_POINT = {
    32,
    0xda,
    0x27,
    {sizeof(UDataInfo), 0, U_IS_BIG_ENDIAN, U_CHARSET_FAMILY, sizeof(UChar), 0, {0x54, 0x6f, 0x43, 0x50},
     {1, 0, 0, 0}, {0, 0, 0, 0}},
    {},
    0,
    0,
};

namespace lexitally::cli {

void UseSystemIcuData()
{
    constexpr const char* Library = "libicudata.so." U_ICU_VERSION_SHORT;
    constexpr const char* Symbol = LEXITALLY_STRING(U_ICUDATA_ENTRY_POINT);
    // Never closed: ICU reads from it until the process ends.
    void* library = dlopen(Library, RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr)
        throw Exception(std::string("ICU data: ") + dlerror());
    const void* data = dlsym(library, Symbol);
    if (data == nullptr)
        throw Exception(std::string("ICU data: ") + dlerror());
    UErrorCode status = U_ZERO_ERROR;
    udata_setCommonData(data, &status);
    if (U_FAILURE(status))
        throw Exception(std::string("ICU data: ") + u_errorName(status));
}

}  // namespace lexitally::cli

#else

namespace lexitally::cli {

void UseSystemIcuData() {}

}  // namespace lexitally::cli

#endif
