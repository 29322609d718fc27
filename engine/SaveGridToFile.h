#pragma once

#include <functional>
#include <string>

#include "ResultsFormat.h"

namespace lexitally {

class ResultsTable;

// Writes every row of the table to the file as one line: the three cells
// joined by two TABs each, CR LF after every line, cell bytes unchanged, no
// byte-order mark.
//
// An existing file is replaced without a question but never damaged: the
// lines go to a new file beside it, which takes the old one's place only once
// all of it is on the disk, with the old file's permissions and, as far as
// this user may give it, its owner (a new file gets what any new file gets).
// Until then the new file is this user's alone, so nobody else can open it,
// and nobody can hold up the save by locking it. A file this user may not
// write is refused with "Access denied" and left alone.
//
// A symbolic link keeps pointing where it did and the file it leads to is the
// one replaced, except where the system's protection of symbolic links would
// refuse to follow it: in a folder that everybody may write to and that has
// the sticky bit (as /tmp), a link owned by neither this user nor the folder's
// owner is refused with "Access denied", at every link of a chain.
//
// Failures are raised as FileError, or as Exception for conditions without a
// code of their own (see RaiseFileFailure). After a failure the old file is as
// it was and nothing of the attempt is left on the disk. A save killed midway
// leaves the old file too, and at worst its new one, ".NAME.lexitally-XXXXXX"
// beside it, which the next save of NAME by the same user removes; files of
// that name that belong to other users, or are no regular files, stay.
void SaveGridToFile(const ResultsTable& table, const std::string& fileName);

// Told where a save's new file is for as long as it exists under its
// temporary name, so that a program ended by a signal can remove it: `name`
// in the open folder `folder` once the file exists, and an empty name once it
// is gone (in the target's place, or removed). The calls come with every
// signal held off in the saving thread from the file's creation or removal
// until the call has returned. A watcher must not throw.
using TemporaryFileWatcher = std::function<void(int folder, const std::string& name)>;

void SaveGridToFile(const ResultsTable& table, const std::string& fileName, const TemporaryFileWatcher& watcher);

// The same save in another layout of the results (see ResultsFormat.h).
void SaveResultsToFile(const ResultsTable& table, const std::string& fileName, ResultsFormat format,
                       const TemporaryFileWatcher& watcher);

// Writes the same lines to an open file descriptor, in pieces of about 64 KiB
// as they fill, for callers that choose their own destination (standard
// output, say). A write that does not store all its bytes raises "Disk Full"
// as SaveGridToFile does; whatever reached the file before stays there.
// ResultsWriter writes the other formats so.
void WriteGrid(int fd, const ResultsTable& table);

}  // namespace lexitally
