#pragma once

#include <string>

#include "ResultsFormat.h"
#include "TemporaryFileWatcher.h"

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

}  // namespace lexitally
