#pragma once

#include <string>

namespace lexitally {

class ResultsTable;

// Writes every row of the table to the file as one line: the three cells
// joined by two TABs each, CR LF after every line, cell bytes unchanged, no
// byte-order mark.
//
// An existing file is replaced without a question but never damaged: the lines
// go to a new file beside it, which takes the old one's place only once all of
// it is on the disk, with the old file's permissions. A symbolic link keeps
// pointing where it did and the file it leads to is the one replaced. A file
// this user may not write is refused with "Access denied" and left alone.
//
// Failures are raised as FileError, or as Exception for conditions without a
// code of their own (see RaiseFileFailure). After a failure the old file is as
// it was and nothing of the attempt is left on the disk. A save killed midway
// leaves the old file too, and at worst its new one, ".NAME.lexitally-XXXXXX"
// beside it, which the next save of NAME removes.
void SaveGridToFile(const ResultsTable& table, const std::string& fileName);

// Writes the same lines to an open file descriptor, in pieces of about 64 KiB
// as they fill, for callers that choose their own destination (standard
// output, say). A write that does not store all its bytes raises "Disk Full"
// as SaveGridToFile does; whatever reached the file before stays there.
void WriteGrid(int fd, const ResultsTable& table);

}  // namespace lexitally
