#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "TemporaryFileWatcher.h"
#include "WritableHandle.h"

namespace lexitally::detail {

// The operating system's part of saving a file: every call that creates,
// locks, owns, replaces or removes files, or writes to them, is in
// FileReplacementPosix.cpp or FileReplacementWindows.cpp, chosen by the build.

// Writes the new content of a file through its open handle.
using ContentWriter = std::function<void(WritableHandle file)>;

// Replaces `fileName` with what `writeContent` writes, or creates it.
//
// An existing file is replaced without a question but never damaged: the
// content goes to a new file beside it, which takes the old one's place only
// once all of it is on the disk, with the old file's permissions and, as far
// as this user may give it, its owner (a new file gets what any new file
// gets). Until then the new file is this user's alone, so nobody else can
// open it, and nobody can hold up the save by locking it. A file this user
// may not write is refused with "Access denied" and left alone.
//
// A symbolic link keeps pointing where it did and the file it leads to is the
// one replaced, except where the system's protection of symbolic links would
// refuse to follow it: in a folder that everybody may write to and that has
// the sticky bit (as /tmp), a link owned by neither this user nor the folder's
// owner is refused with "Access denied", at every link of a chain.
//
// Failures are raised as FileError, or as Exception for conditions without a
// code of their own (see RaiseFileFailure); so is whatever `writeContent`
// raises. After a failure the old file is as it was and nothing of the
// attempt is left on the disk. A save killed midway leaves the old file too,
// and at worst its new one, ".NAME.lexitally-XXXXXX" beside it, which the
// next save of NAME by the same user removes; files of that name that belong
// to other users, or are no regular files, stay.
void ReplaceFileSafely(const std::string& fileName, const ContentWriter& writeContent,
                       const TemporaryFileWatcher& watcher = {});

// Writes all of `bytes` to `file`; a write that does not store them all
// raises "Disk Full".
void WriteAll(WritableHandle file, std::string_view bytes);

// This program's standard output, written as bytes (never translated).
WritableHandle StandardOutput();

}  // namespace lexitally::detail
