// A row's text and the numeric row sort on arbitrary cells: rows written
// through their text (line breaks, "@" and empty lines anywhere) and read
// back, then SortTableByColumn on any column, against the step-by-step
// exchange sort through row texts. A key that is no integer must fail with
// the same text and leave the table exactly as it was.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <typeinfo>

#include <fuzzer/FuzzedDataProvider.h>

#include "Exception.h"
#include "ResultsTable.h"
#include "RowText.h"
#include "SlowRowSort.h"
#include "SortTableByColumn.h"
#include "TableRows.h"

namespace {

using namespace lexitally;

void Check(bool ok, const char* what, std::int64_t row = -1)
{
    if (!ok) {
        std::fprintf(stderr, "mismatch: %s (row %lld)\n", what, static_cast<long long>(row));
        std::abort();
    }
}

bool SameTable(const ResultsTable& a, const ResultsTable& b)
{
    if (a.RowCount() != b.RowCount())
        return false;
    for (std::int64_t r = 0; r < a.RowCount(); ++r)
        if (checks::RowOf(a, r) != checks::RowOf(b, r))
            return false;
    return true;
}

// A key that is an integer more often than random bytes would be.
std::string KeyCell(FuzzedDataProvider& input)
{
    switch (input.ConsumeIntegralInRange<int>(0, 3)) {
    case 0:
        return input.ConsumeRandomLengthString(12);
    case 1:
        return std::to_string(input.ConsumeIntegralInRange<int>(-3, 12));
    case 2:
        return std::to_string(input.ConsumeIntegral<std::int64_t>());
    default:
        return std::to_string(input.ConsumeIntegralInRange<int>(-3, 12)) + "@" + input.ConsumeRandomLengthString(12);
    }
}

struct Outcome {
    std::string kind;  // empty when the sort succeeded
    std::string text;
};

template <typename Sort>
Outcome Attempt(Sort sort)
{
    try {
        sort();
        return {};
    } catch (const Exception& failure) {
        return {typeid(failure).name(), failure.what()};
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzedDataProvider input(data, size);
    const auto rows = input.ConsumeIntegralInRange<std::int64_t>(0, 40);
    const int col = input.ConsumeIntegralInRange<int>(-1, 3);
    const int keyCol = col >= 0 && col < ResultsTable::ColCount ? col : 0;

    ResultsTable fast;
    ResultsTable slow;
    fast.SetRowCount(rows);
    slow.SetRowCount(rows);
    for (std::int64_t r = 0; r < rows && input.remaining_bytes() > 0; ++r) {
        if (input.ConsumeBool()) {
            // Through the row's text, which may hold anything.
            const std::string text = input.ConsumeRandomLengthString(48);
            SetRowText(fast, r, text);
            reference::SlowSetRowText(slow, r, text);
            Check(checks::RowOf(fast, r) == checks::RowOf(slow, r), "SetRowText", r);
        } else {
            for (int c = 0; c < ResultsTable::ColCount; ++c) {
                const std::string cell = c == keyCol ? KeyCell(input) : input.ConsumeRandomLengthString(12);
                fast.SetCell(c, r, cell);
                slow.SetCell(c, r, cell);
            }
        }
        Check(RowText(fast, r) == reference::SlowRowText(slow, r), "RowText", r);
        // Its own text written back, in copies, so that the sort still meets
        // cells with line breaks and empty cells before filled ones.
        ResultsTable fastCopy = fast;
        ResultsTable slowCopy = slow;
        SetRowText(fastCopy, r, RowText(fast, r));
        reference::SlowSetRowText(slowCopy, r, reference::SlowRowText(slow, r));
        Check(checks::RowOf(fastCopy, r) == checks::RowOf(slowCopy, r), "SetRowText of RowText", r);
    }

    const ResultsTable before = fast;
    const Outcome fastOutcome = Attempt([&] { SortTableByColumn(fast, col); });
    const Outcome slowOutcome = Attempt([&] { reference::SlowSortTableByColumn(slow, col); });
    Check(fastOutcome.kind == slowOutcome.kind, "failure kind");
    Check(fastOutcome.text == slowOutcome.text, "failure text");
    if (!fastOutcome.kind.empty())
        Check(SameTable(fast, before), "a failed sort changed the table");
    else
        Check(SameTable(fast, slow), "sorted table");
    return 0;
}
