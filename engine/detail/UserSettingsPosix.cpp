/*
 * Reads the locale from the environment afresh on each call, and answers one fixed legacy encoding
 * whatever that locale is.
 */
#include "detail/UserSettings.h"

#include <cstdlib>

namespace lexitally::detail {

UserLocaleSetting CollationLocale()
{
    for (const char* variable : {"LC_ALL", "LC_COLLATE", "LANG"}) {
        const char* value = std::getenv(variable);
        if (value != nullptr && *value != '\0')
            return {variable, value};
    }
    return {"", "C"};
}

std::string FallbackEncoding() { return "windows-1252"; }

}  // namespace lexitally::detail
