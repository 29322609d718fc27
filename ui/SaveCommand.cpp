#include "SaveCommand.h"

#include "FileDialog.h"
#include "MessageBox.h"
#include "ResultsWriter.h"
#include "SystemFileName.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

namespace lexitally {

SaveCommand::SaveCommand(const ResultsTable& table, QWidget* owner, FileDialog& dialogs, MessageBox& boxes)
    : table_(table), owner_(owner), dialogs_(dialogs), boxes_(boxes)
{}

QString SaveCommand::CompletedFileName(const QString& chosen)
{
    const qsizetype nameStart = chosen.lastIndexOf(QLatin1Char('/')) + 1;
    if (chosen.indexOf(QLatin1Char('.'), nameStart) >= 0)
        return chosen;
    const QFileInfo existing(chosen);
    if (existing.exists() || existing.isSymLink())
        return chosen;
    return chosen + QStringLiteral(".txt");
}

void SaveCommand::Run()
{
    const QString textFiles = QStringLiteral("Text file (*.txt)");
    QFileDialog dialog(owner_);

    dialog.setWindowTitle(QStringLiteral("Save your Results file"));
    dialog.setDirectory(QDir::currentPath());
    dialog.setNameFilters({textFiles, QStringLiteral("Rtf file (*.rtf)")});
    dialog.selectNameFilter(textFiles);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    // The user chose the file; the writer replaces it only once the new
    // content is safely written.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    // No default suffix: QFileDialog would add it to any name without one,
    // while ".txt" is added only to a name that does not exist as it is.

    if (!dialogs_.Exec(dialog) || dialog.selectedFiles().isEmpty()) {
        boxes_.ShowNotice(QStringLiteral("Save file was cancelled"));
        return;
    }
    const QString fileName = CompletedFileName(dialog.selectedFiles().constFirst());
    SaveResults(table_, SystemFileName(fileName), ResultsFormat::Plain);
    // As the system writes it: C:\Users\... on Windows.
    boxes_.ShowNotice(QStringLiteral("File save : ") + QDir::toNativeSeparators(fileName));
}

}  // namespace lexitally
