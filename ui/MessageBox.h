#pragma once

#include <QString>

#include <deque>
#include <functional>

class QMessageBox;

namespace lexitally {

// The two boxes through which the program speaks to the user: the information
// box and the failure box. Both are modal to the whole application and titled
// with the application title; in both a CR in the text starts a new line, and
// the buttons stand centred under the text in the order given, whatever the
// desktop's convention. Qt already moves the focus between their buttons with
// Left and Right (and Tab), as the user expects of a box.
class MessageBox {
public:
    enum class Answer { Ok, Cancel };

    // Acts as the user on a box that is fully set up and about to be shown.
    using Player = std::function<void(QMessageBox&)>;

    // Shows `text` with "&OK" only; returns once the box is closed by its
    // button, Enter, Escape or the title bar.
    void ShowNotice(const QString& text);

    // Shows `text` with "&OK" (the default) and, right of it, "Cancel".
    // Escape and the title bar's close button answer Cancel.
    Answer ShowFailure(const QString& text);

    // For tests: the next box is handed to `player` instead of waiting for a
    // user, and its answer is whatever button the player left clicked (none
    // counts as closing the box). Players are used in the order given.
    void PlayNext(Player player);

private:
    void Run(QMessageBox& box);

    std::deque<Player> players_;
};

}  // namespace lexitally
