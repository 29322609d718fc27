#pragma once

#include <array>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace lexitally {

// The three-column grid of text cells behind the results view: column 0 the
// word, 1 its count, 2 its rank; row 0 the captions. Rows move whole.
//
// A ranking can have millions of rows of a few bytes each, so the cells are
// not strings of their own: each row's three cells sit back to back in one
// byte buffer, behind their lengths, and a row is just where its cells start.
// A row that is overwritten leaves its old cells behind in the buffer until
// they outweigh the live ones; then the buffer is rebuilt without them.
class ResultsTable {
public:
    static constexpr int ColCount = 3;
    static constexpr std::int64_t InitialRowCount = 500;

    ResultsTable();

    std::int64_t RowCount() const { return static_cast<std::int64_t>(rows_.size()); }
    // Rows from `count` upwards go with their cells; added rows are empty.
    void SetRowCount(std::int64_t count);

    // Cells outside the table fail with CellRangeError. The text stays valid until
    // the table next changes.
    std::string_view Cell(int col, std::int64_t row) const;
    // The three cells of a row at once, as Cell gives them.
    std::array<std::string_view, ColCount> Row(std::int64_t row) const;
    void SetRow(std::int64_t row, std::string_view cell0, std::string_view cell1, std::string_view cell2);

    // Empties every row, the header included; RowCount stays.
    void EmptyAll();

    // Adds one row per entry (anything with a `word` and a `count`): the word,
    // the count in decimal and, as the rank, the new row's own number. The
    // room for all of them is taken at once. The words must not be cells of
    // this table.
    template <class Entries>
    void AppendRankedRows(const Entries& entries)
    {
        for ([[maybe_unused]] const auto& entry : entries)
            assert(!IsCellByte(std::string_view(entry.word).data()) && "a word in this table's own cells");
        const auto wordBytes = [](const auto& entry) { return std::string_view(entry.word).size(); };
        const auto writeWord = [](const auto& entry, char* out) {
            const std::string_view word(entry.word);
            std::memcpy(out, word.data(), word.size());
        };
        AppendRows(entries, wordBytes, writeWord);
    }

    // As above, for words that are not at hand as one text (a phrase, say,
    // whose words lie apart): each entry has a `wordBytes` and a `count`, and
    // writeWord(entry, out) writes its word, of wordBytes bytes, at `out`. The
    // entries are written in order, each once.
    template <class Entries, class WriteWord>
    void AppendRankedRows(const Entries& entries, const WriteWord& writeWord)
    {
        const auto wordBytes = [](const auto& entry) { return entry.wordBytes; };
        AppendRows(entries, wordBytes, writeWord);
    }

private:
    void CheckCell(int col, std::int64_t row) const;
    // Whether `byte` points into the cells' buffer.
    bool IsCellByte(const char* byte) const
    {
        const std::less<const char*> before;
        return !before(byte, cells_.data()) && before(byte, cells_.data() + cells_.size());
    }
    // Where each cell of the row starts in cells_, and how long it is.
    struct CellSpans {
        std::size_t start[ColCount];
        std::size_t length[ColCount];
    };
    CellSpans SpansOf(std::int64_t row) const;
    std::size_t StoredRowBytesAt(std::uint64_t at) const;
    void StoreRow(std::int64_t row, const std::string_view (&cells)[ColCount]);
    void Forget(std::uint64_t at);
    void CompactIfWasteful();
    void Compact();

    // Where the next ranked row goes, and the decimal texts it needs: the
    // rank counts up by one per row and counts repeat, so neither is
    // converted anew for every row.
    struct RankedRowWriter {
        char* out;
        char rank[24];
        std::size_t rankLength;
        char count[24];
        std::size_t countLength;
        std::int64_t countValue;
    };
    static std::size_t RankedRowBytes(std::size_t wordBytes, std::int64_t count, std::int64_t row);
    RankedRowWriter StartRankedRows(std::int64_t rows, std::size_t bytes);
    // Starts a row: returns where its word's bytes go. EndRankedRow, given
    // where they end, writes its count and rank.
    char* StartRankedRow(RankedRowWriter& writer, std::size_t wordBytes, std::int64_t count);
    void EndRankedRow(RankedRowWriter& writer, char* wordEnd);

    template <class Entries, class WordBytes, class WriteWord>
    void AppendRows(const Entries& entries, const WordBytes& wordBytes, const WriteWord& writeWord)
    {
        const std::int64_t first = RowCount();
        std::int64_t row = first;
        std::size_t bytes = 0;
        for (const auto& entry : entries)
            bytes += RankedRowBytes(wordBytes(entry), entry.count, row++);
        RankedRowWriter writer = StartRankedRows(row - first, bytes);
        for (const auto& entry : entries) {
            const std::size_t size = wordBytes(entry);
            char* const word = StartRankedRow(writer, size, entry.count);
            writeWord(entry, word);
            EndRankedRow(writer, word + size);
        }
    }

    // Per row, the offset in cells_ of its three cell lengths (LEB128), which
    // are followed by the cells' bytes. Offset 0 is a row of empty cells that
    // every empty row shares.
    std::vector<std::uint64_t> rows_;
    std::string cells_;
    // Bytes in cells_ that no row refers to any more.
    std::size_t garbage_ = 0;
};

}  // namespace lexitally
