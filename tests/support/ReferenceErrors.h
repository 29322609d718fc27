#pragma once

#include "Exception.h"

namespace lexitally {

// A text that should hold an integer does not.
class NumberFormatError : public Exception {
public:
    using Exception::Exception;
};

// Misuse of a StringList: an index out of bounds, a change to a sorted list.
class StringListError : public Exception {
public:
    using Exception::Exception;
};

}  // namespace lexitally
