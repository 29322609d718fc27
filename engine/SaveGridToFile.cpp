/*
 * Saves a results table by handing ReplaceFile a callback that writes the rows; the shorter calls
 * only supply an empty watcher or the Grid layout.
 */
#include "SaveGridToFile.h"

#include "ResultsTable.h"
#include "ResultsWriter.h"
#include "detail/FileReplacement.h"

namespace lexitally {

using detail::ContentWriter;
using detail::ReplaceFile;

void SaveGridToFile(const ResultsTable& table, const std::string& fileName)
{
    SaveGridToFile(table, fileName, TemporaryFileWatcher());
}

void SaveGridToFile(const ResultsTable& table, const std::string& fileName, const TemporaryFileWatcher& watcher)
{
    SaveResultsToFile(table, fileName, ResultsFormat::Grid, watcher);
}

void SaveResultsToFile(const ResultsTable& table, const std::string& fileName, ResultsFormat format,
                       const TemporaryFileWatcher& watcher)
{
    // The callback holds references to this call's arguments, so it must not outlive the call.
    const ContentWriter writeRows = [&](int fd) { ResultsWriter(fd, format).Write(table); };
    ReplaceFile(fileName, writeRows, watcher);
}

}  // namespace lexitally
