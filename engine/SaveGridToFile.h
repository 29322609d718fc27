#pragma once

#include <string>

#include "FileReplacement.h"
#include "ResultsFormat.h"

namespace lexitally {

class ResultsTable;

// Writes every row of the table to the file as one line: the three cells
// joined by two TABs each, CR LF after every line, cell bytes unchanged, no
// byte-order mark. The file is replaced as ReplaceFile does: never damaged,
// never left half written, refused where another user's link would lead it.
void SaveGridToFile(const ResultsTable& table, const std::string& fileName);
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
