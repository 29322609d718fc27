#pragma once

#include <QString>

#include <deque>
#include <functional>

class QMessageBox;

namespace lexitally {

// The two boxes through which the program speaks to the user: the information
// box and the failure box. Both are modal to the whole application and titled
// with the application title. Qt already moves the focus between their
// buttons with Left and Right (and Tab), as the user expects of a box.
class MessageBox {
public:
    enum class Answer { Ok, Cancel };

    // Acts as the user on a box that is fully set up and about to be shown.
    using Player = std::function<void(QMessageBox&)>;

    // Shows `text` unchanged with "&OK" only; returns once the box is closed
    // by its button, Enter, Escape or the title bar.
    void ShowNotice(const QString& text);

    // Shows `text`, each CR starting a new line, with "&OK" (the default) and
    // "Cancel". Escape and the title bar's close button answer Cancel.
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
