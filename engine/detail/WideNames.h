#pragma once

#include <string>
#include <string_view>

namespace lexitally::detail {

// Windows takes file names in UTF-16 and the rest of the program holds them
// in UTF-8: they are converted here, at that boundary, never through the
// ANSI code page.

// `name` in UTF-16; a name that is no UTF-8 raises the failure Windows gives
// a name it cannot hold (ERROR_INVALID_NAME).
std::wstring WideName(std::string_view name);

// `name` in UTF-8; an unpaired surrogate becomes U+FFFD.
std::string Utf8Name(std::wstring_view name);

}  // namespace lexitally::detail
