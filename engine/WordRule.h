#pragma once

namespace lexitally {

// What makes a word of a text. Classic: a run of bytes between the window's
// delimiters. Unicode: a word by the Unicode word rules (see UnicodeWordSplitter).
enum class WordRule { Classic, Unicode };

}  // namespace lexitally
