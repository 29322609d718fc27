#pragma once

#include <stdexcept>
#include <string>

namespace lexitally::cli {

// A file that could not be read or written. what() is "NAME: REASON", the
// name as the user gave it, so the message points at the argument to fix.
class FileAccessError : public std::runtime_error {
public:
    FileAccessError(const std::string& fileName, const std::string& reason) : std::runtime_error(fileName + ": " + reason) {}
};

}  // namespace lexitally::cli
