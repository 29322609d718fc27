#pragma once

#include <QMainWindow>

#include <chrono>
#include <memory>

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

class ResultsGrid;
class ResultsModel;
class TextBox;

// The main window: the text box, "Rank!", the results grid, the buttons under
// them and the main menu. Its handlers run the commands; the ranking itself is
// the engine's, which reaches the window through the hooks served here.
class TForm1 : public QMainWindow, private RankingHooks {
    Q_OBJECT

public:
    // Registers itself as Form1.
    explicit TForm1(const Collator& collator = Collator::UserDefault());
    ~TForm1() override;

    // The client area below the menu bar.
    static constexpr QSize ClientSize{847, 573};
    static const QColor BackgroundColour;
    // How long the ranking counts between two looks at the event queue: short
    // enough for Cancel, Exit and typing to act at once, long enough that
    // the looking costs nothing on a long text.
    static constexpr std::chrono::milliseconds MessageInterval{10};

    TextBox* const Memo1;
    QPushButton* const Button2;  // "Clear text"
    QPushButton* const Button4;  // "Save"
    QPushButton* const Button5;  // "Rank!"
    QProgressBar* const ProgressBar1;
    QPushButton* const Button6;  // "Clear rank"
    ResultsGrid* const StringGrid1;
    QPushButton* const Button7;  // "Cancel"
    QLabel* const Label4;        // the word count

    QMenu* const MenuItem1;   // "File"
    QAction* const MenuItem7;   // "Save Results"
    QAction* const MenuItem11;  // "Exit"
    QMenu* const MenuItem3;   // "Actions"
    QAction* const MenuItem6;   // "Rank!"
    QMenu* const MenuItem2;   // "Help"
    QAction* const MenuItem4;   // "Help"
    QAction* const MenuItem8;   // "About"

    void Button2Click();  // Clear text
    void Button4Click();  // Save
    void Button5Click();  // Rank!
    void Button6Click();  // Clear rank
    void Button7Click();  // Cancel
    void MenuItem11Click();  // Exit
    void MenuItem4Click();   // Help
    void MenuItem8Click();   // About

    // The results table behind the grid, and the ranking run.
    ResultsTable& Results() { return table_; }
    RankingRun& Ranking() { return run_; }
    // The Save command's dialog, which a test may answer in advance.
    FileDialog& SaveDialogs() { return dialogs_; }
    // The progress as the ranking left it (the bar shows it scaled when it
    // does not fit the bar's range).
    std::int64_t ProgressPosition() const { return progressPosition_; }
    std::int64_t ProgressMaximum() const { return progressMaximum_; }

    // Centred on the whole virtual desktop, as when the program starts.
    void ShowCentred();

protected:
    void closeEvent(QCloseEvent* event) override;
    void moveEvent(QMoveEvent* event) override;

private:
    // RankingHooks
    InputText ReadInputText() override;
    void SetProgressVisible(bool visible) override;
    void SetProgressMax(std::int64_t maximum) override;
    void AdvanceProgress(std::int64_t steps) override;
    void RepaintProgress() override;
    void SetCancelVisible(bool visible) override;
    void ProcessPendingMessages() override;
    bool TerminationRequested() override;
    void SetWordCountCaption(const std::string& caption) override;
    ResultsTable& Table() override { return table_; }
    void TableUpdateBegins() override;
    void TableUpdateEnds() override;

    void ShowProgress();
    void SetRankEnabled(bool enabled);

    ResultsTable table_;
    ResultsModel* const model_;
    RankingRun run_;
    FileDialog dialogs_;
    std::int64_t progressMaximum_ = 100;
    std::int64_t progressPosition_ = 0;
    bool centreOnceFramed_ = false;
};

// The one main window, set while it exists.
extern TForm1* Form1;

}  // namespace lexitally
