#pragma once

#include <QMainWindow>

#include <chrono>
#include <cstdint>

#include "FileDialog.h"
#include "RankingHooks.h"
#include "RankingRun.h"
#include "ResultsTable.h"

class QAction;
class QLabel;
class QMenu;
class QProgressBar;
class QPushButton;

namespace lexitally {

class AboutWindow;
class Application;
class HelpWindow;
class ResultsGrid;
class ResultsModel;
class TextBox;

// The main window: the text box, "Rank!", the results grid, the buttons under
// them and the main menu. Its slots run the commands; the ranking itself is
// the engine's, which reports to the window through the hooks served here.
class MainWindow : public QMainWindow, private RankingHooks {
    Q_OBJECT

public:
    // `application` ends the program on Exit and shows the boxes; `about` and
    // `help` are shown by their menu items. All must outlive the window.
    MainWindow(Application& application, AboutWindow& about, HelpWindow& help,
               const Collator& collator = Collator::UserDefault());
    ~MainWindow() override;

    // The client area below the menu bar.
    static constexpr QSize ClientSize{847, 573};
    static const QColor BackgroundColour;
    // How long the ranking counts between two looks at the event queue: short
    // enough for Cancel, Exit and typing to act at once, long enough that
    // the looking costs nothing on a long text.
    static constexpr std::chrono::milliseconds EventInterval{10};

    // The results table behind the grid, and the ranking run.
    ResultsTable& Results() { return table_; }
    RankingRun& Ranking() { return run_; }
    // The Save command's dialog, which a test may answer in advance.
    FileDialog& SaveDialogs() { return dialogs_; }
    // The progress as the ranking left it (the bar shows it scaled when it
    // does not fit the bar's range).
    std::int64_t ProgressPosition() const { return progressPosition_; }

    // Centred on the whole virtual desktop, as when the program starts.
    void ShowCentred();

public slots:
    void rank();
    void clearText();
    void save();
    void clearResults();
    void cancelRun();
    void exit();
    void showHelp();
    void showAbout();

protected:
    void closeEvent(QCloseEvent* event) override;
    void moveEvent(QMoveEvent* event) override;

private:
    // RankingHooks
    InputText ReadText() override;
    void RunStarted(std::int64_t wordsToCount) override;
    void WordsCounted(std::int64_t words) override;
    void ProcessEvents() override;
    bool StopRequested() override;
    ResultsTable& Table() override { return table_; }
    void ResultsWillChange() override;
    void ResultsChanged() override;
    void RunEnded(std::int64_t wordCount) override;

    // The constructor's steps: the controls at their places in `client`, in tab
    // order; the menu items' object names; fonts, colours and captions; the
    // controls' and menus' commands.
    void PlaceControls(QWidget& client);
    void NameMenuItems();
    void StyleControls();
    void ConnectCommands();

    void ShowProgress();
    void SetRankEnabled(bool enabled);
    void SetWordCountCaption(const QString& caption);

    Application& application_;
    AboutWindow& about_;
    HelpWindow& help_;

    TextBox* const textBox_;
    QPushButton* const clearTextButton_;
    QPushButton* const saveButton_;
    QPushButton* const rankButton_;
    QProgressBar* const progressBar_;
    QPushButton* const clearResultsButton_;
    ResultsGrid* const resultsGrid_;
    QPushButton* const cancelButton_;
    QLabel* const wordCountLabel_;

    QMenu* const fileMenu_;
    QAction* const saveAction_;
    QAction* const exitAction_;
    QMenu* const actionsMenu_;
    QAction* const rankAction_;
    QMenu* const helpMenu_;
    QAction* const helpAction_;
    QAction* const aboutAction_;

    ResultsTable table_;
    ResultsModel* const model_;
    RankingRun run_;
    FileDialog dialogs_;
    std::int64_t progressMaximum_ = 100;
    std::int64_t progressPosition_ = 0;
    bool centreOnceFramed_ = false;
};

}  // namespace lexitally
