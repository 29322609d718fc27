/*
 * Checks that the table's asserts end the program when its caller breaks the order or the
 * arguments it relies on; each misuse starts from a table holding one word at sequence 1.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string_view>

#include "detail/FrequencyTable.h"

namespace lexitally::detail {
namespace {

TEST(FrequencyTableDeathTest, BrokenPromisesOfTheCounterAreCaught)
{
#ifdef NDEBUG
    GTEST_SKIP() << "asserts are off in this build";
#else
    const auto counted = [](auto&& misuse) {
        FrequencyTable table;
        table.Record("word", 1);
        misuse(table);
    };
    EXPECT_DEATH(counted([](FrequencyTable& t) { t.Record("", 2); }), "word.empty");
    // Sequence numbers must rise, and 1 is already taken.
    EXPECT_DEATH(counted([](FrequencyTable& t) { t.Record("word", 1); }), "sequence");
    // The readable end given lies inside the five-byte word.
    EXPECT_DEATH(counted([](FrequencyTable& t) {
                     const std::string_view text = "words";
                     t.Record(text, 2, text.data() + 2);
                 }),
                 "readableEnd");
    EXPECT_DEATH(counted([](FrequencyTable& t) {
                     t.FinishCounting();
                     t.Record("other", 2);
                 }),
                 "recorded after FinishCounting");
    // Only the latest record can be undone, and a plain Record came after the undoable one.
    EXPECT_DEATH(counted([](FrequencyTable& t) {
                     t.RecordUndoable("other", 2);
                     t.Record("more", 3);
                     t.UndoLastRecord();
                 }),
                 "undo_");
#endif
}

}  // namespace
}  // namespace lexitally::detail
