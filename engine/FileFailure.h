#pragma once

#include <string>

namespace lexitally {

// Turns what the operating system said about a file operation of the
// results-file writer into the failure the user sees.
//
// Raises FileError for the conditions the user can act on (a missing
// folder, a refused permission, too many open files, a full or failing disk)
// and a plain Exception naming the error number for everything else.
[[noreturn]] void RaiseFileFailure(int error);

// A write, flush or close that did not store everything: always "Disk Full",
// whatever the system reported, since the data did not reach the disk.
[[noreturn]] void RaiseWriteFailure();

// The text of a failure with no code of its own: the error number in at
// least three digits.
std::string UnknownFileFailureText(int error);

}  // namespace lexitally
