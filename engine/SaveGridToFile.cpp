#include "SaveGridToFile.h"

#include <cstdint>
#include <string>
#include <string_view>

#include "FileReplacement.h"
#include "ResultsTable.h"

namespace lexitally {
namespace {

// Lines are collected and reach the file in pieces of about this size.
constexpr std::size_t WriteChunk = 64 * 1024;

constexpr std::string_view CellSeparator = "\t\t";
constexpr std::string_view LineEnd = "\r\n";

}  // namespace

void WriteGrid(int fd, const ResultsTable& table)
{
    std::string buffer;
    buffer.reserve(WriteChunk + 1024);
    // Pieces go out through the buffer, except a long cell (a word of
    // megabytes, say), which is written from the table instead of copied.
    const auto put = [&](std::string_view piece) {
        if (piece.size() < WriteChunk) {
            buffer.append(piece);
            return;
        }
        WriteAll(fd, buffer);
        buffer.clear();
        WriteAll(fd, piece);
    };
    const std::int64_t rows = table.RowCount();
    for (std::int64_t row = 0; row < rows; ++row) {
        put(table.Cell(0, row));
        put(CellSeparator);
        put(table.Cell(1, row));
        put(CellSeparator);
        put(table.Cell(2, row));
        put(LineEnd);
        if (buffer.size() >= WriteChunk) {
            WriteAll(fd, buffer);
            buffer.clear();
        }
    }
    WriteAll(fd, buffer);
}

void SaveGridToFile(const ResultsTable& table, const std::string& fileName)
{
    SaveGridToFile(table, fileName, TemporaryFileWatcher());
}

void SaveGridToFile(const ResultsTable& table, const std::string& fileName, const TemporaryFileWatcher& watcher)
{
    const ContentWriter writeRows = [&](int fd) { WriteGrid(fd, table); };
    ReplaceFile(fileName, writeRows, watcher);
}

}  // namespace lexitally
