#pragma once

#include <stdexcept>
#include <string>

namespace lexitally::cli {

// A file that could not be read or written. what() is "NAME: REASON", NAME
// as shown to the user: a name the user gave, quoted by QuotedName() so that
// the message points at the argument to fix, or "standard input".
class FileAccessError : public std::runtime_error {
public:
    FileAccessError(const std::string& shownName, const std::string& reason)
        : std::runtime_error(shownName + ": " + reason)
    {}
};

}  // namespace lexitally::cli
