#include "ResultsTable.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <functional>

#include "Exception.h"

namespace lexitally {

namespace {

// The shared row of empty cells at offset 0: three lengths of 0.
constexpr std::size_t EmptyRowBytes = ResultsTable::ColCount;

// Reclaiming overwritten cells copies all live ones, so a little waste is
// left alone: a session that edits a few cells never pays for a rebuild.
constexpr std::size_t TolerableGarbage = 64 * 1024;

// Room that outlives its rows is kept for the next ranking, which is often
// as big, unless it is both over a megabyte and most of what is held: a big
// ranking followed by small ones should not keep the big one's room.
template <class Container>
void ReleaseSpareRoom(Container& container)
{
    const std::size_t spare = (container.capacity() - container.size()) * sizeof(container[0]);
    if (spare > (std::size_t{1} << 20) && container.capacity() > 4 * container.size())
        container.shrink_to_fit();
}

std::size_t LengthBytes(std::size_t length)
{
    std::size_t bytes = 1;
    for (; length >= 0x80; length >>= 7)
        ++bytes;
    return bytes;
}

char* WriteLength(char* out, std::size_t length)
{
    for (; length >= 0x80; length >>= 7)
        *out++ = static_cast<char>((length & 0x7F) | 0x80);
    *out++ = static_cast<char>(length);
    return out;
}

std::size_t ReadLength(const char*& in)
{
    std::size_t length = 0;
    for (int shift = 0;; shift += 7) {
        const auto byte = static_cast<unsigned char>(*in++);
        length |= static_cast<std::size_t>(byte & 0x7F) << shift;
        if ((byte & 0x80) == 0)
            return length;
    }
}

std::size_t DecimalLength(std::int64_t value)
{
    const std::uint64_t magnitude =
        value < 0 ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
    std::size_t length = value < 0 ? 2 : 1;
    for (std::uint64_t rest = magnitude; rest >= 10; rest /= 10)
        ++length;
    return length;
}

std::size_t WriteDecimal(char (&text)[24], std::int64_t value)
{
    return static_cast<std::size_t>(std::to_chars(text, text + sizeof text, value).ptr - text);
}

}  // namespace

ResultsTable::ResultsTable() : rows_(InitialRowCount, 0), cells_(EmptyRowBytes, '\0') {}

void ResultsTable::SetRowCount(std::int64_t count)
{
    const auto kept = static_cast<std::size_t>(count < 0 ? 0 : count);
    if (kept >= rows_.size()) {
        rows_.resize(kept, 0);
        return;
    }
    if (kept < rows_.size() - kept) {
        // Fewer rows stay than go (a new ranking starts with the header
        // only): what the kept rows hold is quicker to add up.
        std::size_t live = 0;
        for (std::size_t r = 0; r < kept; ++r)
            live += rows_[r] == 0 ? 0 : StoredRowBytesAt(rows_[r]);
        garbage_ = cells_.size() - EmptyRowBytes - live;
    } else {
        for (std::size_t r = kept; r < rows_.size(); ++r)
            Forget(rows_[r]);
    }
    rows_.resize(kept);
    ReleaseSpareRoom(rows_);
    CompactIfWasteful();
}

void ResultsTable::CheckCell(int col, std::int64_t row) const
{
    if (col < 0 || col >= ColCount || row < 0 || row >= RowCount())
        throw CellRangeError("Index Out of range Cell[Col=" + std::to_string(col) + " Row=" + std::to_string(row) +
                             "]");
}

ResultsTable::CellSpans ResultsTable::SpansOf(std::int64_t row) const
{
    const std::uint64_t at = rows_[static_cast<std::size_t>(row)];
    const char* in = cells_.data() + at;
    CellSpans spans;
    for (int c = 0; c < ColCount; ++c)
        spans.length[c] = ReadLength(in);
    spans.start[0] = static_cast<std::size_t>(in - cells_.data());
    for (int c = 1; c < ColCount; ++c)
        spans.start[c] = spans.start[c - 1] + spans.length[c - 1];
    return spans;
}

std::size_t ResultsTable::StoredRowBytesAt(std::uint64_t at) const
{
    const char* in = cells_.data() + at;
    std::size_t bytes = 0;
    for (int c = 0; c < ColCount; ++c)
        bytes += ReadLength(in);
    return static_cast<std::size_t>(in - (cells_.data() + at)) + bytes;
}

std::string_view ResultsTable::Cell(int col, std::int64_t row) const
{
    CheckCell(col, row);
    const CellSpans spans = SpansOf(row);
    return {cells_.data() + spans.start[col], spans.length[col]};
}

std::array<std::string_view, ResultsTable::ColCount> ResultsTable::Row(std::int64_t row) const
{
    CheckCell(0, row);
    const CellSpans spans = SpansOf(row);
    std::array<std::string_view, ColCount> cells;
    for (int c = 0; c < ColCount; ++c)
        cells[c] = {cells_.data() + spans.start[c], spans.length[c]};
    return cells;
}

void ResultsTable::SetRow(std::int64_t row, std::string_view cell0, std::string_view cell1, std::string_view cell2)
{
    CheckCell(0, row);
    const std::string_view cells[ColCount] = {cell0, cell1, cell2};
    StoreRow(row, cells);
}

void ResultsTable::EmptyAll()
{
    std::fill(rows_.begin(), rows_.end(), 0);
    std::string(EmptyRowBytes, '\0').swap(cells_);
    garbage_ = 0;
}

void ResultsTable::StoreRow(std::int64_t row, const std::string_view (&cells)[ColCount])
{
    std::uint64_t& slot = rows_[static_cast<std::size_t>(row)];
    const std::uint64_t old = slot;
    if (std::all_of(std::begin(cells), std::end(cells), [](std::string_view cell) { return cell.empty(); })) {
        slot = 0;
        Forget(old);
        CompactIfWasteful();
        return;
    }

    // A cell may be a view into cells_ itself (one row copied to another),
    // which growing cells_ would leave dangling: such cells are kept as offsets.
    const char* const begin = cells_.data();
    const char* const end = begin + cells_.size();
    const std::less<const char*> before;
    std::size_t inside[ColCount];
    std::size_t bytes = 0;
    for (int c = 0; c < ColCount; ++c) {
        const char* data = cells[c].data();
        const bool aliased = !cells[c].empty() && !before(data, begin) && before(data, end);
        inside[c] = aliased ? static_cast<std::size_t>(data - begin) : std::string::npos;
        bytes += LengthBytes(cells[c].size()) + cells[c].size();
    }
    const std::size_t at = cells_.size();
    if (at + bytes > cells_.capacity())
        cells_.reserve(std::max(cells_.capacity() * 2, at + bytes));
    cells_.resize(at + bytes);
    char* out = cells_.data() + at;
    for (int c = 0; c < ColCount; ++c)
        out = WriteLength(out, cells[c].size());
    for (int c = 0; c < ColCount; ++c) {
        const char* from = inside[c] == std::string::npos ? cells[c].data() : cells_.data() + inside[c];
        if (!cells[c].empty())
            std::memcpy(out, from, cells[c].size());
        out += cells[c].size();
    }
    slot = at;
    Forget(old);
    CompactIfWasteful();
}

void ResultsTable::Forget(std::uint64_t at)
{
    if (at != 0)
        garbage_ += StoredRowBytesAt(at);
}

void ResultsTable::CompactIfWasteful()
{
    const std::size_t live = cells_.size() - EmptyRowBytes - garbage_;
    if (garbage_ > TolerableGarbage && garbage_ > live)
        Compact();
}

void ResultsTable::Compact()
{
    // In place: the stored rows slide towards the start in the order they lie
    // in, so none is overwritten before it has moved, and the buffer's room
    // stays for the rows to come.
    std::vector<std::size_t> byPlace;
    for (std::size_t r = 0; r < rows_.size(); ++r)
        if (rows_[r] != 0)
            byPlace.push_back(r);
    const auto earlier = [this](std::size_t a, std::size_t b) { return rows_[a] < rows_[b]; };
    if (!std::is_sorted(byPlace.begin(), byPlace.end(), earlier))
        std::sort(byPlace.begin(), byPlace.end(), earlier);
    std::size_t end = EmptyRowBytes;
    for (const std::size_t r : byPlace) {
        const std::size_t bytes = StoredRowBytesAt(rows_[r]);
        std::memmove(cells_.data() + end, cells_.data() + rows_[r], bytes);
        rows_[r] = end;
        end += bytes;
    }
    cells_.resize(end);
    garbage_ = 0;
    ReleaseSpareRoom(cells_);
}

std::size_t ResultsTable::RankedRowBytes(std::size_t wordBytes, std::int64_t count, std::int64_t row)
{
    // Decimal texts are at most 20 bytes: their lengths take one byte each.
    return LengthBytes(wordBytes) + wordBytes + 1 + DecimalLength(count) + 1 + DecimalLength(row);
}

ResultsTable::RankedRowWriter ResultsTable::StartRankedRows(std::int64_t rows, std::size_t bytes)
{
    rows_.reserve(rows_.size() + static_cast<std::size_t>(rows));
    const std::size_t at = cells_.size();
    if (at + bytes > cells_.capacity())
        cells_.reserve(at + bytes);
    cells_.resize(at + bytes);
    RankedRowWriter writer;
    writer.out = cells_.data() + at;
    writer.rankLength = WriteDecimal(writer.rank, RowCount());
    writer.countValue = 0;
    writer.countLength = WriteDecimal(writer.count, 0);
    return writer;
}

char* ResultsTable::StartRankedRow(RankedRowWriter& writer, std::size_t wordBytes, std::int64_t count)
{
    if (count != writer.countValue) {
        writer.countValue = count;
        writer.countLength = WriteDecimal(writer.count, count);
    }
    char* out = writer.out;
    rows_.push_back(static_cast<std::uint64_t>(out - cells_.data()));
    out = WriteLength(out, wordBytes);
    *out++ = static_cast<char>(writer.countLength);
    *out++ = static_cast<char>(writer.rankLength);
    return out;
}

void ResultsTable::EndRankedRow(RankedRowWriter& writer, char* wordEnd)
{
    char* out = wordEnd;
    std::memcpy(out, writer.count, writer.countLength);
    out += writer.countLength;
    std::memcpy(out, writer.rank, writer.rankLength);
    writer.out = out + writer.rankLength;

    // The next rank: add one to the digits, carrying as far as needed.
    std::size_t digit = writer.rankLength;
    while (digit > 0 && writer.rank[digit - 1] == '9')
        writer.rank[--digit] = '0';
    if (digit > 0) {
        ++writer.rank[digit - 1];
    } else {
        std::memmove(writer.rank + 1, writer.rank, writer.rankLength++);
        writer.rank[0] = '1';
    }
}

}  // namespace lexitally
