#include "detail/UserSettings.h"

#include <windows.h>

#include "detail/WideNames.h"

namespace lexitally::detail {

UserLocaleSetting CollationLocale()
{
    // A BCP-47 name ("de-DE"), which ICU takes as it is.
    wchar_t name[LOCALE_NAME_MAX_LENGTH] = {};
    if (GetUserDefaultLocaleName(name, LOCALE_NAME_MAX_LENGTH) == 0 || name[0] == L'\0')
        return {"", "C"};
    return {"Regional format", Utf8Name(name)};
}

std::string FallbackEncoding()
{
    // The code page of the user's locale, not GetACP(): the program's
    // manifest makes its own ANSI code page UTF-8.
    DWORD codePage = 0;
    if (GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, LOCALE_IDEFAULTANSICODEPAGE | LOCALE_RETURN_NUMBER,
                        reinterpret_cast<LPWSTR>(&codePage), sizeof codePage / sizeof(wchar_t)) == 0 ||
        codePage == 0 || codePage == CP_UTF8)
        return "windows-1252";
    // ICU knows every Windows ANSI code page as "cpNNN" (874, 932, 936, 949,
    // 950, 1250-1258).
    return "cp" + std::to_string(codePage);
}

}  // namespace lexitally::detail
