#pragma once

#include <QByteArray>

#include <cstddef>
#include <vector>

namespace lexitally {

// The text box's changes, kept for Undo and Redo. Typing at the end of what
// was just typed adds to that step, so that Undo takes back a typed run at
// once, as in Qt's text boxes.
class EditHistory {
public:
    // One change: the bytes now at [position, position + length) stood where
    // `other` now is kept.
    struct Edit {
        qsizetype position = 0;
        qsizetype length = 0;
        QByteArray other;
        bool typing = false;
    };

    void Clear();
    // `inserted` bytes now stand at `position` in place of `removed`; the
    // steps undone before go.
    void Record(qsizetype position, qsizetype inserted, QByteArray removed, bool typing);
    bool CanUndo() const { return done_ > 0; }
    bool CanRedo() const { return done_ < edits_.size(); }
    // The edit to apply to take back the last step, or to do again the last
    // one taken back; the caller applies it and swaps its bytes in `other`.
    Edit& Undo() { return edits_[--done_]; }
    Edit& Redo() { return edits_[done_++]; }
    // Whether the edits next to undo and to redo lie within a text of
    // `size` bytes, as they must.
    bool FitsWithin(qsizetype size) const;

private:
    std::vector<Edit> edits_;
    std::size_t done_ = 0;
};

}  // namespace lexitally
