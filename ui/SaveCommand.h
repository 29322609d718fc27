#pragma once

#include <QString>

class QWidget;

namespace lexitally {

class FileDialog;
class MessageBox;
class ResultsTable;

// "Save": asks for a file name and writes the results table to it, then
// confirms what happened. A failure to write goes on to the caller.
class SaveCommand {
public:
    // `owner` owns each save dialog; `dialogs` and `boxes` show it and the
    // confirmation. All must outlive the command.
    SaveCommand(const ResultsTable& table, QWidget* owner, FileDialog& dialogs, MessageBox& boxes);

    // Runs one Save: a fresh dialog, every time in the current folder with an
    // empty name and the "Text file" type, whatever the last one used.
    void Run();

    // The name confirmed in the dialog, completed with ".txt" when it has no
    // extension and no file of exactly that name exists, whatever the type
    // chosen in the dialog.
    static QString CompletedFileName(const QString& chosen);

private:
    const ResultsTable& table_;
    QWidget* owner_;
    FileDialog& dialogs_;
    MessageBox& boxes_;
};

}  // namespace lexitally
