#pragma once

#include <deque>
#include <functional>

class QFileDialog;

namespace lexitally {

// Runs file dialogs for the commands, so that a test can stand in for the user
// instead of waiting for one.
class FileDialog {
public:
    // Acts as the user on a dialog that is fully set up and about to be shown.
    using Player = std::function<void(QFileDialog&)>;

    // Shows `dialog` modally; true when the user confirmed a file name.
    bool Exec(QFileDialog& dialog);

    // For tests: the next dialog is handed to `player` instead of waiting for a
    // user; it counts as confirmed if the player left it accepted. Players are
    // used in the order given.
    void PlayNext(Player player);

private:
    std::deque<Player> players_;
};

}  // namespace lexitally
