#pragma once

#include <span>
#include <system_error>

#include "Exception.h"

namespace lexitally::detail {

// What the operating system's error numbers mean to the user: errno values
// (SystemErrorsPosix.cpp) or Windows error codes (SystemErrorsWindows.cpp),
// chosen by the build.

struct SystemErrorKind {
    int error;  // the system's number
    FileErrorCode code;
};

// Every error number that file operations report as a condition the user can
// act on.
std::span<const SystemErrorKind> KnownFileErrors();

// Whether `error` says that the file itself does not exist (not a folder on
// its path).
bool IsMissingFile(int error);

// The system's number for `error`, as the table above has it: an error_code
// of the generic category (an errno) or of the system's own.
int SystemErrorNumber(std::error_code error);

}  // namespace lexitally::detail
