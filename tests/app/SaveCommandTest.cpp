// "Save" with its dialog played from the test: the dialog's settings, the
// ".txt" completion whatever type is chosen, cancelling, the confirmation
// text, and the current folder surviving whatever the dialog browsed to.

#include "SaveCommand.h"
#include "Exception.h"
#include "FileDialog.h"
#include "MessageBox.h"
#include "ResultsTable.h"
#include "TableRows.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QCompleter>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <memory>
#include <utility>

using namespace lexitally;

namespace {

// The dialog tests compare these texts exactly, and their order matters as well: Text file comes
// first and is preselected, so one Down key reaches Rtf file.
const QString TextFiles = QStringLiteral("Text file (*.txt)");
const QString RtfFiles = QStringLiteral("Rtf file (*.rtf)");
// The exact file expected for the worked example, 50 bytes in all: two tabs between columns, CR LF
// after every line including the last, and rows by falling frequency, which puts "b" before "a".
const QByteArray WorkedExampleBytes = "Word\t\tFrequency\t\tRank\r\nb\t\t3\t\t1\r\na\t\t2\t\t2\r\nc\t\t1\t\t3\r\n";

using checks::WorkedExample;

// Opened without QIODevice::Text, so CR LF arrives unchanged. The marker text tells a file that
// cannot be opened from an empty one when a comparison fails.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
}

void showAndWait(QFileDialog& dialog)
{
    dialog.show();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
}

// What a user does in the dialog: optionally picks the second file type with
// the keyboard, types a name and presses Enter. A name with a folder browses
// to that folder first, as typing "folder/" in the dialog does.
void typeName(QFileDialog& dialog, const QString& path, bool rtf)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    if (slash >= 0)
        dialog.setDirectory(dialog.directory().filePath(path.left(slash)));
    // For "notes.d/results" the slash is at 7, so the folder is "notes.d" and the name "results".
    // Without a slash the index is -1 and mid(0) keeps the whole text.
    const QString name = path.mid(slash + 1);
    showAndWait(dialog);
    // These are the object names inside Qt's own widget-based file dialog. A native dialog has no
    // such children, and the check below would fail.
    auto* types = dialog.findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
    auto* edit = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    QVERIFY(types && edit);
    if (rtf) {
        types->setFocus();
        QTest::keyClick(types, Qt::Key_Down);
        QCOMPARE(dialog.selectedNameFilter(), RtfFiles);
    }
    edit->setFocus();
    QTest::keyClicks(edit, name);
    if (edit->completer() && edit->completer()->popup()->isVisible())
        edit->completer()->popup()->hide();  // a suggestion must not take the Enter
    QTest::keyClick(edit, Qt::Key_Return);
    // Accepting a name hides the dialog. If it is still visible, the Enter was swallowed or the
    // name was refused.
    QVERIFY(!dialog.isVisible());
}

}  // namespace

// Everything happens in a temporary folder that is also the process's current folder. init()
// empties it before each row, save() runs one command with a queued dialog player, and cleanup()
// then fails the row if the watchdog had to close a box.
class SaveCommandTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void dialogIsFreshEveryTime();
    void savesUnderTheCompletedName_data();
    void savesUnderTheCompletedName();
    void cancelWritesNothing_data();
    void cancelWritesNothing();
    void failureEndsTheCommandWithoutConfirmation();

private:
    // Runs one Save; the notices it showed are recorded, answered with OK.
    QStringList save(const std::function<void(QFileDialog&)>& player);

    std::unique_ptr<QTemporaryDir> folder_;
    QString startedIn_;
    QString cwd_;
    std::unique_ptr<QWidget> owner_;
    ResultsTable table_ = WorkedExample();
    std::unique_ptr<FileDialog> dialogs_;
    std::unique_ptr<MessageBox> boxes_;
    // Declared after the objects it is built with, so when the test object is destroyed the
    // command goes first, while they still exist.
    std::unique_ptr<SaveCommand> command_;
    // Boxes nobody should have shown, such as the dialog asking before it
    // overwrites a file; closed at once so that the test goes on.
    QStringList unexpected_;
    QTimer watchdog_;
};

void SaveCommandTest::initTestCase()
{
    startedIn_ = QDir::currentPath();
    folder_ = std::make_unique<QTemporaryDir>();
    QVERIFY(folder_->isValid());
    QVERIFY(QDir::setCurrent(folder_->path()));
    // Read back from the system instead of taken from folder_, since a temporary path may lead
    // through a symbolic link and the two spellings would then differ in the comparisons.
    cwd_ = QDir::currentPath();
    owner_ = std::make_unique<QWidget>();
    owner_->resize(400, 300);
    owner_->show();
    QVERIFY(QTest::qWaitForWindowExposed(owner_.get()));

    // The timer also fires while a modal dialog runs its own event loop, which is how a box that
    // blocks the test can be reached. The cast leaves the file dialog alone, as it is not a
    // QMessageBox.
    connect(&watchdog_, &QTimer::timeout, this, [this] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            unexpected_ << box->text();
            box->reject();
        }
    });
    watchdog_.start(100);
}

void SaveCommandTest::init()
{
    QDir here(cwd_);
    // Hidden entries are included because the tests that expect an empty folder count them too.
    for (const QFileInfo& entry : here.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)) {
        if (entry.isDir())
            QDir(entry.filePath()).removeRecursively();
        else
            QFile::remove(entry.filePath());
    }
    // save() leaves its command behind in command_, so the last one is dropped before the next row
    // begins.
    command_.reset();
}

void SaveCommandTest::cleanup()
{
    // Emptied before the comparison, because a failing QCOMPARE returns at once. Clearing
    // afterwards would be skipped, and the next row would be blamed for the same box.
    const QStringList unexpected = std::exchange(unexpected_, {});
    QCOMPARE(unexpected, QStringList());
}

void SaveCommandTest::cleanupTestCase() { QDir::setCurrent(startedIn_); }

QStringList SaveCommandTest::save(const std::function<void(QFileDialog&)>& player)
{
    // Fresh wrappers each time, so that nothing queued for one Save is left
    // over for the next.
    dialogs_ = std::make_unique<FileDialog>();
    boxes_ = std::make_unique<MessageBox>();
    command_ = std::make_unique<SaveCommand>(table_, owner_.get(), *dialogs_, *boxes_);

    // Shared with the queued functions, because boxes_ outlives this call and may still hold the
    // one that was not used. A plain local list would be gone by then.
    auto notices = std::make_shared<QStringList>();
    for (int i = 0; i < 2; ++i) {  // a second box would be a fault, but must not hang the test
        boxes_->PlayNext([notices](QMessageBox& box) {
            *notices << box.text();
            box.button(QMessageBox::Ok)->click();
        });
    }
    dialogs_->PlayNext([&](QFileDialog& dialog) {
        // The owner must have this one dialog as a child and no other, so a dialog left over from
        // an earlier Save would show up here.
        QCOMPARE(owner_->findChildren<QFileDialog*>(), QList<QFileDialog*>{&dialog});
        player(dialog);
    });
    // The queued functions run inside this call. An exception from the command passes through to
    // the caller, and the notices are then not returned.
    command_->Run();
    return *notices;
}

void SaveCommandTest::dialogIsFreshEveryTime()
{
    QDir(cwd_).mkdir(QStringLiteral("elsewhere"));
    // Run on both Saves. The first one changes the folder, the type and the name, so anything
    // carried over would fail a check in the second.
    const auto checkFresh = [this](QFileDialog& dialog) {
        QCOMPARE(dialog.parentWidget(), owner_.get());
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Save your Results file"));
        QCOMPARE(dialog.directory().absolutePath(), cwd_);
        QCOMPARE(dialog.nameFilters(), (QStringList{TextFiles, RtfFiles}));
        QCOMPARE(dialog.selectedNameFilter(), TextFiles);
        QCOMPARE(dialog.acceptMode(), QFileDialog::AcceptSave);
        QCOMPARE(dialog.fileMode(), QFileDialog::AnyFile);
        // With this option the dialog does not ask before overwriting. Such a question would
        // otherwise come up as a box and be recorded by the watchdog.
        QVERIFY(dialog.testOption(QFileDialog::DontConfirmOverwrite));
        // The dialog has no suffix of its own, so the ".txt" seen in the saved names is not added
        // by it.
        QCOMPARE(dialog.defaultSuffix(), QString());
        showAndWait(dialog);
        QCOMPARE(dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->text(), QString());
    };

    // The first Save browses to another folder, picks the other type and saves there.
    QStringList notices = save([&](QFileDialog& dialog) {
        checkFresh(dialog);
        dialog.setDirectory(cwd_ + QStringLiteral("/elsewhere"));
        // The name has no slash, so typeName() stays in the folder set just above. Rtf file is
        // chosen, yet the notice below names "first.txt".
        typeName(dialog, QStringLiteral("first"), true);
    });
    // The name as the system writes it: with backslashes on Windows.
    QCOMPARE(notices, QStringList{QStringLiteral("File save : ") +
                                  QDir::toNativeSeparators(cwd_ + QStringLiteral("/elsewhere/first.txt"))});
    // The dialog was moved to "elsewhere", but the process must still be in its own folder, or
    // later relative paths would change their meaning.
    QCOMPARE(QDir::currentPath(), cwd_);
    QVERIFY(owner_->findChildren<QFileDialog*>().isEmpty());  // released with the command

    // The second starts afresh all the same.
    notices = save([&](QFileDialog& dialog) {
        checkFresh(dialog);
        typeName(dialog, QStringLiteral("second"), false);
    });
    QCOMPARE(notices, QStringList{QStringLiteral("File save : ") +
                                  QDir::toNativeSeparators(cwd_ + QStringLiteral("/second.txt"))});
    QCOMPARE(readFile(cwd_ + QStringLiteral("/second.txt")), WorkedExampleBytes);
    QCOMPARE(QDir::currentPath(), cwd_);
}

void SaveCommandTest::savesUnderTheCompletedName_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("rtf");
    QTest::addColumn<QString>("existing");  // a file there before the Save
    QTest::addColumn<QString>("written");

    QTest::newRow("no extension") << "results" << false << ""
                                  << "results.txt";
    QTest::newRow("no extension, Rtf file chosen") << "results" << true << ""
                                                   << "results.txt";
    // A typed extension is kept as it is, with either file type chosen. The next row shows the
    // same with Text file.
    QTest::newRow(".rtf typed, Rtf file chosen") << "results.rtf" << true << ""
                                                 << "results.rtf";
    QTest::newRow(".rtf typed, Text file chosen") << "results.rtf" << false << ""
                                                  << "results.rtf";
    // A file already called "results" is overwritten under that very name, and no ".txt" is added.
    QTest::newRow("existing file without extension") << "results" << false << "results"
                                                     << "results";
    QTest::newRow("existing longer file") << "results.txt" << false << "results.txt"
                                          << "results.txt";
    // The dot in "notes.d" must not pass for an extension of "results", so the name is still
    // completed.
    QTest::newRow("dot in a folder only") << "notes.d/results" << false << ""
                                          << "notes.d/results.txt";
}

void SaveCommandTest::savesUnderTheCompletedName()
{
    QFETCH(QString, typed);
    QFETCH(bool, rtf);
    QFETCH(QString, existing);
    QFETCH(QString, written);

    // Made for every row, though only the last one saves into it.
    QDir(cwd_).mkdir(QStringLiteral("notes.d"));
    if (!existing.isEmpty()) {
        QFile old(cwd_ + QLatin1Char('/') + existing);
        QVERIFY(old.open(QIODevice::WriteOnly));
        // Far longer than the 50 bytes that replace it, so any old content left after the new end
        // would show in readFile(). The file is closed at the end of this block, before the Save
        // starts.
        old.write(QByteArray(1000, 'x'));
    }

    const QStringList notices = save([&](QFileDialog& dialog) { typeName(dialog, typed, rtf); });

    const QString path = cwd_ + QLatin1Char('/') + written;
    QCOMPARE(notices, QStringList{QStringLiteral("File save : ") + QDir::toNativeSeparators(path)});
    QCOMPARE(readFile(path), WorkedExampleBytes);
    QCOMPARE(QDir::currentPath(), cwd_);
    QVERIFY(owner_->findChildren<QFileDialog*>().isEmpty());  // released with the command
}

void SaveCommandTest::cancelWritesNothing_data()
{
    QTest::addColumn<QString>("action");
    QTest::newRow("Escape") << "Escape";
    QTest::newRow("Cancel button") << "Cancel";
    QTest::newRow("close button") << "close";
}

void SaveCommandTest::cancelWritesNothing()
{
    QFETCH(QString, action);
    const QStringList notices = save([&](QFileDialog& dialog) {
        showAndWait(dialog);
        auto* edit = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        // A name is typed first, so the test shows that giving up discards it and does not save
        // under it.
        QTest::keyClicks(edit, QStringLiteral("typed but not confirmed"));
        if (action == QLatin1String("Escape"))
            QTest::keyClick(edit, Qt::Key_Escape);
        else if (action == QLatin1String("close"))
            dialog.windowHandle()->close();
        else
            QTest::mouseClick(dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Cancel), Qt::LeftButton);
        QVERIFY(!dialog.isVisible());
    });
    QCOMPARE(notices, QStringList{QStringLiteral("Save file was cancelled")});
    // Hidden entries count as well, so a leftover temporary file would also be noticed.
    QVERIFY(QDir(cwd_).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
    QCOMPARE(QDir::currentPath(), cwd_);
}

void SaveCommandTest::failureEndsTheCommandWithoutConfirmation()
{
    QStringList notices;
    QString failure;
    try {
        notices = save([&](QFileDialog& dialog) {
            // A folder that does not exist, typed into the name.
            showAndWait(dialog);
            auto* edit = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            // Typed as a whole, not through typeName(), which would split off "missing" and try to
            // browse there. Here the full text reaches the command.
            QTest::keyClicks(edit, QStringLiteral("missing/results"));
            QTest::keyClick(edit, Qt::Key_Return);
        });
    } catch (const FileError& e) {
        // Stays empty if nothing is thrown, so the comparison below also fails when the command
        // ends without an error.
        failure = QString::fromStdString(e.what());
    }
    QCOMPARE(failure, QStringLiteral("Invalid filename"));
    QCOMPARE(notices, QStringList());
    QVERIFY(owner_->findChildren<QFileDialog*>().isEmpty());  // released with the command
    QVERIFY(QDir(cwd_).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
}

// Creates the QApplication before the test object, then runs the slots and returns their result as
// the exit code.
QTEST_MAIN(SaveCommandTest)
#include "SaveCommandTest.moc"
