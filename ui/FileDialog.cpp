/*
 * Runs a dialog through its own modal loop or, if players are queued, through the oldest one.
 */
#include "FileDialog.h"

#include <QFileDialog>

namespace lexitally {

bool FileDialog::Exec(QFileDialog& dialog)
{
    if (players_.empty())
        return dialog.exec() == QDialog::Accepted;
    const Player player = std::move(players_.front());
    players_.pop_front();
    // A player that leaves the result alone counts as cancelling.
    dialog.setResult(QDialog::Rejected);
    player(dialog);
    return dialog.result() == QDialog::Accepted;
}

void FileDialog::PlayNext(Player player) { players_.push_back(std::move(player)); }

}  // namespace lexitally
