// The results formats byte for byte, with the cells that need quoting or
// escaping, which words from a ranking cannot hold but a table may.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

#include "ResultsTable.h"
#include "ResultsWriter.h"
#include "TableRows.h"

namespace lexitally {
namespace {

// Returns the exact bytes that ResultsWriter produces for the table. The writer works on the
// descriptor beneath a temporary C stream, and the bytes are then read back through that same
// stream. If no temporary file can be made, the returned message equals none of the expected
// outputs, so the case fails instead of passing unnoticed.
std::string Written(const ResultsTable& table, ResultsFormat format)
{
    // tmpfile opens in binary update mode, so CR LF pairs come back unchanged on Windows too, and
    // the file is removed when it is closed.
    FILE* file = std::tmpfile();
    if (file == nullptr)
        return "no temporary file";
#ifdef _WIN32
    // The writer takes the system's handle, which Windows keeps apart from
    // the C library's descriptor.
    ResultsWriter(static_cast<WritableHandle>(_get_osfhandle(_fileno(file))), format).Write(table);
#else
    ResultsWriter(fileno(file), format).Write(table);
#endif
    std::string bytes;
    // Writing left the shared file position at the end; without going back to the start, the loop
    // below would read nothing.
    std::rewind(file);
    char buffer[4096];
    // Appending by length keeps a short last block exact and would preserve zero bytes.
    for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, file)) > 0;)
        bytes.append(buffer, got);
    std::fclose(file);
    return bytes;
}

// Builds a table with the header in row 0, so rows[k] lands in table row k + 1. An empty list
// still gives one row, the header, which the "without rows" cases rely on.
ResultsTable TableOf(const std::vector<checks::Row>& rows)
{
    ResultsTable table;
    table.SetRowCount(static_cast<std::int64_t>(rows.size()) + 1);
    checks::SetRowOf(table, 0, {"Word", "Frequency", "Rank"});
    for (std::size_t k = 0; k < rows.size(); ++k)
        checks::SetRowOf(table, static_cast<std::int64_t>(k) + 1, rows[k]);
    return table;
}

const std::string Fffd = "\xEF\xBF\xBD";

TEST(ResultsWriter, QuotesAndEscapesAsEachFormatRequires)
{
    const std::string longPlain(100000, 'a');
    struct Case {
        const char* what;
        ResultsFormat format;
        std::vector<checks::Row> rows;
        std::string expected;
    };
    // In the U+FFFD case each bad byte counts separately: C0 AF gives two marks, F4 90 80 80 four
    // and ED B2 80 three. The complete F0 9F 98 80 stays, and the cut F0 9F 98 after it gives
    // three more.
    const Case cases[] = {
        {"csv quotes a cell with a comma, double quote, CR or LF, and only such a cell",
         ResultsFormat::Csv,
         {{"a,b", "1", "1"}, {"say \"hi\"", "2", "2"}, {"x\r\ny", "3", "3"}, {"p\rq", "4", "4"}, {"plain's", "5", "5"}},
         "word,frequency,rank\r\n\"a,b\",1,1\r\n\"say \"\"hi\"\"\",2,2\r\n\"x\r\ny\",3,3\r\n\"p\rq\",4,4\r\n"
         "plain's,5,5\r\n"},
        {"json escapes quotes, backslashes and C0 controls only",
         ResultsFormat::Json,
         {{"q\"b\\s/", "1", "1"}, {"\x1F\x7F\xE2\x80\xA8", "2", "2"}},
         "[\n{\"word\":\"q\\\"b\\\\s/\",\"frequency\":1,\"rank\":1},\n"
         "{\"word\":\"\\u001f\x7F\xE2\x80\xA8\",\"frequency\":2,\"rank\":2}\n]\n"},
        {"json: U+FFFD for each byte of an overlong, out-of-range, surrogate or cut sequence",
         ResultsFormat::Json,
         {{"\xC0\xAF|\xF4\x90\x80\x80|\xED\xB2\x80|\xF0\x9F\x98\x80\xF0\x9F\x98", "1", "1"}},
         "[\n{\"word\":\"" + Fffd + Fffd + "|" + Fffd + Fffd + Fffd + Fffd + "|" + Fffd + Fffd + Fffd +
             "|\xF0\x9F\x98\x80" + Fffd + Fffd + Fffd + "\",\"frequency\":1,\"rank\":1}\n]\n"},
        {"json: a word longer than a write piece, escapes at both ends",
         ResultsFormat::Json,
         {{"\x01" + longPlain + "\xFF", "1", "1"}},
         "[\n{\"word\":\"\\u0001" + longPlain + Fffd + "\",\"frequency\":1,\"rank\":1}\n]\n"},
        {"tsv writes cells as they are",
         ResultsFormat::Tsv,
         {{"x\xFF", "10", "1"}, {longPlain, "2", "2"}},
         "word\tfrequency\trank\nx\xFF\t10\t1\n" + longPlain + "\t2\t2\n"},
        {"tsv without rows", ResultsFormat::Tsv, {}, "word\tfrequency\trank\n"},
        {"csv without rows", ResultsFormat::Csv, {}, "word,frequency,rank\r\n"},
        {"json without rows", ResultsFormat::Json, {}, "[\n]\n"},
        {"plain without rows", ResultsFormat::Plain, {}, "Word\t\tFrequency\t\tRank\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Written(TableOf(c.rows), c.format), c.expected);
    }
}

}  // namespace
}  // namespace lexitally
