#pragma once

#include <string>

namespace lexitally::detail {

// What the user has told the operating system about their language, read in
// UserSettingsPosix.cpp or UserSettingsWindows.cpp, chosen by the build.

struct UserLocaleSetting {
    // Where the setting came from, as the user would look for it ("LC_ALL",
    // "LC_COLLATE", "LANG"; on Windows "Regional format"); empty when none
    // is set.
    std::string source;
    std::string value;  // "C" when none is set
};

// The locale whose collation the user's words are sorted in: on Linux the
// first non-empty of LC_ALL, LC_COLLATE and LANG; on Windows the user's
// regional format.
UserLocaleSetting CollationLocale();

// The encoding of a text whose encoding cannot be told, as ICU names it: the
// code page most legacy texts of the user are in. Windows-1252 on Linux; on
// Windows the ANSI code page of the user's locale.
std::string FallbackEncoding();

}  // namespace lexitally::detail
