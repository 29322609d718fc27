#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QPlainTextEdit>

#include <cstdint>

#include "RankingHooks.h"

namespace lexitally {

class TextFileLoader;

// The text box the words are ranked from. Hands its text to the ranking as
// UTF-8 with CR LF between lines, converting only after the text changed; and
// takes local text files dropped on it from a file manager as their text,
// read by a TextFileLoader while the window goes on.
// Pasting never reads a file: a list of files on the clipboard is pasted as
// their names, as any editor does; a dropped address that is not a local file
// is refused.
class TextBox : public QPlainTextEdit {
    Q_OBJECT

public:
    explicit TextBox(QWidget* parent = nullptr);

    // The whole text, lines separated by CR LF, no line break after the last
    // line; the revision changes whenever the text does. The view stays valid
    // until the text is read again.
    InputText Utf8Text();

    // Inserts `utf8` at the cursor, as typing it would.
    void InsertUtf8(QByteArrayView utf8);

protected:
    bool canInsertFromMimeData(const QMimeData* source) const override;
    void insertFromMimeData(const QMimeData* source) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    // Set while a drop inserts; Qt inserts both pastes and drops through
    // insertFromMimeData, and only a drop may read the files it names.
    bool dropping_ = false;
    TextFileLoader* loader_;
    std::uint64_t revision_ = 1;
    std::uint64_t convertedRevision_ = 0;
    QByteArray utf8_;
};

}  // namespace lexitally
