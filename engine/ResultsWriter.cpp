#include "ResultsWriter.h"

#include <algorithm>
#include <cstdint>

#include <unicode/utf8.h>

#include "ResultsTable.h"
#include "detail/FileReplacement.h"

namespace lexitally {

using detail::ContentWriter;
using detail::ReplaceFileSafely;
using detail::WriteAll;

namespace {

constexpr std::string_view PlainCellSeparator = "\t\t";
constexpr std::string_view PlainLineEnd = "\r\n";

constexpr std::string_view TsvHeader = "word\tfrequency\trank\n";
constexpr std::string_view CsvHeader = "word,frequency,rank\r\n";
constexpr std::string_view CsvLineEnd = "\r\n";
constexpr std::string_view ReplacementCharacter = "\xEF\xBF\xBD";  // U+FFFD in UTF-8

}  // namespace

void SaveResults(const ResultsTable& table, const std::string& fileName, ResultsFormat format,
                 const TemporaryFileWatcher& watcher)
{
    const ContentWriter writeRows = [&](WritableHandle file) { ResultsWriter(file, format).Write(table); };
    ReplaceFileSafely(fileName, writeRows, watcher);
}

ResultsWriter::ResultsWriter(WritableHandle file, ResultsFormat format) : file_(file), format_(format)
{
    buffer_ = std::make_unique_for_overwrite<char[]>(WriteChunk);
}

void ResultsWriter::Write(const ResultsTable& table)
{
    switch (format_) {
    case ResultsFormat::Plain:
        // The table's own header row comes first, as any other row.
        WriteRows(table, 0, PlainCellSeparator, PlainLineEnd);
        break;
    case ResultsFormat::Tsv:
        Put(TsvHeader);
        WriteRows(table, 1, "\t", "\n");
        break;
    case ResultsFormat::Csv:
        WriteCsv(table);
        break;
    case ResultsFormat::Json:
        WriteJson(table);
        break;
    }
    Flush();
}

void ResultsWriter::PutBeyondBuffer(std::string_view piece)
{
    Flush();
    if (piece.size() >= WriteChunk) {
        WriteAll(file_, piece);
        return;
    }
    std::memcpy(buffer_.get(), piece.data(), piece.size());
    used_ = piece.size();
}

void ResultsWriter::Flush()
{
    WriteAll(file_, std::string_view(buffer_.get(), used_));
    used_ = 0;
}

// Rows `first` onwards, their cells as they stand: a word holds no TAB, CR
// or LF, which end words, so no cell needs quoting.
inline void ResultsWriter::WriteRows(const ResultsTable& table, std::int64_t first, std::string_view separator,
                                     std::string_view lineEnd)
{
    const std::int64_t rows = table.RowCount();
    for (std::int64_t row = first; row < rows; ++row) {
        const auto [word, count, rank] = table.Row(row);
        Put(word);
        Put(separator);
        Put(count);
        Put(separator);
        Put(rank);
        Put(lineEnd);
    }
}

void ResultsWriter::WriteCsv(const ResultsTable& table)
{
    Put(CsvHeader);
    const std::int64_t rows = table.RowCount();
    for (std::int64_t row = 1; row < rows; ++row) {
        const auto [word, count, rank] = table.Row(row);
        PutCsvField(word);
        Put(",");
        PutCsvField(count);
        Put(",");
        PutCsvField(rank);
        Put(CsvLineEnd);
    }
}

void ResultsWriter::PutCsvField(std::string_view cell)
{
    if (cell.find_first_of(",\"\r\n") == std::string_view::npos) {
        Put(cell);
        return;
    }
    Put("\"");
    for (std::size_t quote; (quote = cell.find('"')) != std::string_view::npos;) {
        Put(cell.substr(0, quote + 1));
        Put("\"");
        cell.remove_prefix(quote + 1);
    }
    Put(cell);
    Put("\"");
}

// The count and rank cells are decimal numbers, written bare.
void ResultsWriter::WriteJson(const ResultsTable& table)
{
    Put("[\n");
    const std::int64_t rows = table.RowCount();
    for (std::int64_t row = 1; row < rows; ++row) {
        const auto [word, count, rank] = table.Row(row);
        Put("{\"word\":");
        PutJsonString(word);
        Put(",\"frequency\":");
        Put(count);
        Put(",\"rank\":");
        Put(rank);
        Put(row + 1 < rows ? "},\n" : "}\n");
    }
    Put("]\n");
}

// Runs of bytes that need no escape go out as they are; a byte that is not
// part of well-formed UTF-8 becomes U+FFFD, as each such byte counts as a
// character of its own in the ranking.
void ResultsWriter::PutJsonString(std::string_view text)
{
    static constexpr char Hex[] = "0123456789abcdef";
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    const std::size_t size = text.size();
    Put("\"");
    std::size_t plainFrom = 0;
    std::size_t at = 0;
    while (at < size) {
        const std::uint8_t byte = bytes[at];
        if (byte >= 0x20 && byte < 0x80 && byte != '"' && byte != '\\') {
            ++at;
            continue;
        }
        if (byte >= 0x80) {
            // A character takes at most four bytes: ICU's int32_t offsets
            // then suffice for any length of word.
            const auto window = static_cast<std::int32_t>(std::min<std::size_t>(4, size - at));
            std::int32_t length = 0;
            UChar32 character = 0;
            U8_NEXT(bytes + at, length, window, character);
            if (character >= 0) {
                at += static_cast<std::size_t>(length);
                continue;
            }
            Put(text.substr(plainFrom, at - plainFrom));
            for (std::int32_t k = 0; k < length; ++k)
                Put(ReplacementCharacter);
            at += static_cast<std::size_t>(length);
            plainFrom = at;
            continue;
        }
        Put(text.substr(plainFrom, at - plainFrom));
        if (byte == '"') {
            Put("\\\"");
        } else if (byte == '\\') {
            Put("\\\\");
        } else {
            const char escape[] = {'\\', 'u', '0', '0', Hex[byte >> 4], Hex[byte & 0xF]};
            Put(std::string_view(escape, sizeof escape));
        }
        ++at;
        plainFrom = at;
    }
    Put(text.substr(plainFrom));
    Put("\"");
}

}  // namespace lexitally
