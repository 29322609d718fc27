#pragma once

#include <string>
#include <string_view>

namespace lexitally::cli {

// Text the user gave (a file name, an option or its value) as messages show
// it: quoted as the shell reads it back, the way GNU tools show names, so
// that no control character reaches the terminal raw and the name can be
// pasted into a command. Characters the shell takes as they are stay bare;
// others go inside '...'; a single quote becomes \'; control characters
// (C0, DEL, C1) and bytes that are not UTF-8 go inside $'...' as C escapes
// or octal byte values:
//   notes.txt  'my notes.txt'  'it'\''s'  'a'$'\n''b'  $'\033''[31m'  'caf'$'\351'
//
// QuotedName() leaves a name bare when it can be (for a name that starts
// a message, "NAME: reason"); Quoted() always quotes (for text inside a
// sentence).
std::string QuotedName(std::string_view name);
std::string Quoted(std::string_view text);

}  // namespace lexitally::cli
