/*
 * Converts names between UTF-8 and UTF-16 in two passes, one to measure and one to fill; only the
 * way to UTF-16 raises failures.
 */
#include "detail/WideNames.h"

#include <climits>

#include <windows.h>

#include "FileFailure.h"

namespace lexitally::detail {

std::wstring WideName(std::string_view name)
{
    // MultiByteToWideChar fails on a length of 0, which would turn an empty name into
    // ERROR_INVALID_NAME.
    if (name.empty())
        return {};
    if (name.size() > INT_MAX)
        RaiseFileFailure(ERROR_FILENAME_EXCED_RANGE);
    const int bytes = static_cast<int>(name.size());
    // With the length passed, `name` needs no terminating NUL and none is counted: "é.txt", 6
    // bytes, gives 5 units.
    const int units = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, name.data(), bytes, nullptr, 0);
    if (units == 0)
        RaiseFileFailure(ERROR_INVALID_NAME);
    std::wstring wide(static_cast<std::size_t>(units), L'\0');
    MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, name.data(), bytes, wide.data(), units);
    // A NUL would end the name Windows sees before the one the user gave.
    if (wide.find(L'\0') != std::wstring::npos)
        RaiseFileFailure(ERROR_INVALID_NAME);
    return wide;
}

std::string Utf8Name(std::wstring_view name)
{
    if (name.empty() || name.size() > INT_MAX)
        return {};
    const int units = static_cast<int>(name.size());
    // An unpaired surrogate counts as three bytes here, the length of U+FFFD in UTF-8.
    const int bytes = WideCharToMultiByte(CP_UTF8, 0, name.data(), units, nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<std::size_t>(bytes), '\0');
    WideCharToMultiByte(CP_UTF8, 0, name.data(), units, utf8.data(), bytes, nullptr, nullptr);
    return utf8;
}

}  // namespace lexitally::detail
