#pragma once

#include <functional>
#include <string>

#include "Exception.h"

namespace lexitally::checks {

// What a save ended with, as one comparable line: "saved", or the failure's
// kind, code and text.
inline std::string SaveOutcome(const std::function<void()>& save)
{
    try {
        save();
        return "saved";
    } catch (const FileError& e) {
        return "FileError " + std::to_string(static_cast<int>(e.code())) + " " + e.what();
    } catch (const Exception& e) {
        return std::string("Exception ") + e.what();
    }
}

}  // namespace lexitally::checks
