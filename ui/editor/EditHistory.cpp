/*
 * Steps below done_ can be undone, those from it on redone; recording cuts off the latter, then
 * lengthens the last typed run or adds a step.
 */
#include "EditHistory.h"

#include <utility>

namespace lexitally {

void EditHistory::Clear()
{
    edits_.clear();
    done_ = 0;
}

void EditHistory::Record(qsizetype position, qsizetype inserted, QByteArray removed, bool typing)
{
    edits_.resize(done_);
    Edit* last = edits_.empty() ? nullptr : &edits_.back();
    // One byte typed at 7 joins a run of 2 bytes at 5, as 5 + 2 == 7, making its length 3.
    if (typing && removed.isEmpty() && last != nullptr && last->typing && last->other.isEmpty() &&
        last->position + last->length == position) {
        last->length += inserted;
        return;
    }
    edits_.push_back({position, inserted, std::move(removed), typing});
    ++done_;
}

bool EditHistory::FitsWithin(qsizetype size) const
{
    const auto fits = [size](const Edit& edit) {
        return edit.position >= 0 && edit.length >= 0 && edit.position + edit.length <= size;
    };
    return done_ <= edits_.size() && (done_ == 0 || fits(edits_[done_ - 1])) &&
           (done_ == edits_.size() || fits(edits_[done_]));
}

}  // namespace lexitally
