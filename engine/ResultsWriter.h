#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "ResultsFormat.h"
#include "TemporaryFileWatcher.h"
#include "WritableHandle.h"

namespace lexitally {

class ResultsTable;

// Writes the table to the file `fileName` in `format` (ResultsFormat::Plain is
// what Save writes). The file is replaced as ReplaceFileSafely does: never damaged,
// never left half written, refused where another user's link would lead it.
void SaveResults(const ResultsTable& table, const std::string& fileName, ResultsFormat format,
                 const TemporaryFileWatcher& watcher = {});

// Writes a results table to an open file in one of the results
// formats, in pieces of about 64 KiB as they fill; a long cell (a word of
// megabytes, say) goes out from the table rather than copied. A write that
// does not store all its bytes raises "Disk Full" (see RaiseWriteFailure);
// whatever reached the file before stays there.
class ResultsWriter {
public:
    ResultsWriter(WritableHandle file, ResultsFormat format);

    void Write(const ResultsTable& table);

private:
    // Lines are collected and reach the file in pieces of about this size.
    static constexpr std::size_t WriteChunk = 64 * 1024;

    // Inlined where each format calls it, so that its separators are copied
    // as the constants they are, not by a call per cell (lexitally-rank,
    // whole process in turns, 41 pairs, medians: brown 0.987x the wall time,
    // nlp 0.986x, en-5mb 0.991x).
    [[gnu::always_inline]] void WriteRows(const ResultsTable& table, std::int64_t first, std::string_view separator,
                                          std::string_view lineEnd);
    void WriteCsv(const ResultsTable& table);
    void WriteJson(const ResultsTable& table);

    // Most pieces are a few bytes, and a results file has millions: those
    // that fit the buffer are copied in here, the rest go out of line.
    void Put(std::string_view piece)
    {
        if (used_ + piece.size() < WriteChunk) {
            std::memcpy(buffer_.get() + used_, piece.data(), piece.size());
            used_ += piece.size();
            return;
        }
        PutBeyondBuffer(piece);
    }
    void PutBeyondBuffer(std::string_view piece);
    void PutCsvField(std::string_view cell);
    void PutJsonString(std::string_view text);
    void Flush();

    WritableHandle file_;
    ResultsFormat format_;
    std::unique_ptr<char[]> buffer_;  // WriteChunk bytes, of which used_ hold lines
    std::size_t used_ = 0;
};

}  // namespace lexitally
