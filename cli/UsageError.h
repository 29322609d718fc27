#pragma once

#include <stdexcept>
#include <string>

namespace lexitally::cli {

// The command line asks for something the program does not offer; what() says
// what, in the words getopt-based tools use, so users recognise it.
class UsageError : public std::runtime_error {
public:
    explicit UsageError(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace lexitally::cli
