#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <system_error>

#include "FileKind.h"

// The texts that tell the user why a file could not be read or written, in
// the window's boxes and on the command line's standard error.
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

// A file to read that could not be opened or read, as FileReadError: with
// the text the writer's failures have ("Access denied", ...), but "File not
// found" for a file that does not exist; `shownName` is the file's name as
// the user sees it.
[[noreturn]] void RaiseReadFailure(const std::string& shownName, std::error_code error);

// A file to read that is a folder, named pipe, socket or device;
// `shownName` is the file's name as the user sees it.
[[noreturn]] void RaiseNotATextFile(const std::string& shownName, FileKind kind);

// A file to read whose bytes are no text (empty, or a program, an image).
[[noreturn]] void RaiseNoText(const std::string& shownName);

// A file dropped on the text box whose text, with that of the files read
// before it, passed `boundBytes`: the quarter of the memory free that the
// text box allows a load.
[[noreturn]] void RaiseTooLargeToLoad(const std::string& shownName, std::uint64_t boundBytes);

// The system's own words for `error`, as the command line reports a file it
// cannot read or write.
std::string SystemFailureText(int error);

// A list to read that is over `maxBytes` (a whole number of MiB).
std::string ListTooLargeText(std::size_t maxBytes);

}  // namespace lexitally
