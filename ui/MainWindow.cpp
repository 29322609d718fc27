#include "MainWindow.h"

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QHeaderView>
#include <QLabel>
#include <QMenuBar>
#include <QMoveEvent>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollBar>

#include <limits>

#include "AboutWindow.h"
#include "Application.h"
#include "CommandButton.h"
#include "HelpWindow.h"
#include "LightWindowPalette.h"
#include "ProductTitle.h"
#include "ProgramIcon.h"
#include "ResultsGrid.h"
#include "ResultsModel.h"
#include "SaveCommand.h"
#include "SecondaryWindow.h"
#include "TextBox.h"

namespace lexitally {

const QColor MainWindow::BackgroundColour(126, 175, 194);

namespace {

QPushButton* MakeButton(const QString& caption)
{
    auto* button = new CommandButton(caption);
    button->setAccessibleName(caption);
    return button;
}

QFont ArialBold(int pixelSize)
{
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(pixelSize);
    font.setBold(true);
    font.setStyleHint(QFont::SansSerif);
    return font;
}

void SetTextColour(QWidget* widget, QPalette::ColorRole role, const QColor& colour)
{
    QPalette colours = widget->palette();
    colours.setColor(role, colour);
    widget->setPalette(colours);
}

}  // namespace

MainWindow::MainWindow(Application& application, AboutWindow& about, HelpWindow& help, const Collator& collator)
    : QMainWindow(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                               Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint),
      application_(application),
      about_(about),
      help_(help),
      textBox_(new TextBox),
      clearTextButton_(MakeButton(QStringLiteral("Clear text"))),
      saveButton_(MakeButton(QStringLiteral("Save"))),
      rankButton_(MakeButton(QStringLiteral("Rank!"))),
      progressBar_(new QProgressBar),
      clearResultsButton_(MakeButton(QStringLiteral("Clear rank"))),
      resultsGrid_(new ResultsGrid),
      cancelButton_(MakeButton(QStringLiteral("Cancel"))),
      wordCountLabel_(new QLabel),
      fileMenu_(menuBar()->addMenu(QStringLiteral("File"))),
      saveAction_(fileMenu_->addAction(QStringLiteral("Save Results"))),
      exitAction_(fileMenu_->addAction(QStringLiteral("Exit"))),
      actionsMenu_(menuBar()->addMenu(QStringLiteral("Actions"))),
      rankAction_(actionsMenu_->addAction(QStringLiteral("Rank!"))),
      helpMenu_(menuBar()->addMenu(QStringLiteral("Help"))),
      helpAction_(helpMenu_->addAction(QStringLiteral("Help"))),
      aboutAction_(helpMenu_->addAction(QStringLiteral("About"))),
      model_(new ResultsModel(table_, this)),
      run_(*this, collator)
{
    setObjectName(QStringLiteral("mainWindow"));
    setWindowTitle(QString::fromLatin1(ProductTitle));
    setWindowIcon(ProgramIcon());

    auto* client = new QWidget(this);
    client->setObjectName(QStringLiteral("client"));
    client->setFixedSize(ClientSize);
    client->setAutoFillBackground(true);
    // The fixed blue-grey needs fixed colours for all drawn on it; the menu bar
    // above keeps the desktop's.
    client->setPalette(LightWindowPalette(BackgroundColour));
    setCentralWidget(client);

    PlaceControls(*client);
    NameMenuItems();
    StyleControls();
    ConnectCommands();

    run_.SetEventInterval(EventInterval);

    // Help and About stand above this window and share its taskbar entry.
    about_.BelongTo(this);
    help_.BelongTo(this);

    // Fixed size: the client area and the menu bar, nothing to resize.
    setFixedSize(ClientSize.width(), ClientSize.height() + menuBar()->sizeHint().height());
}

void MainWindow::PlaceControls(QWidget& client)
{
    // Every control at its place in the client area, in tab order.
    const struct {
        QWidget* control;
        const char* name;
        QRect geometry;
    } layout[] = {
        {textBox_, "textBox", {16, 24, 384, 488}},
        {clearTextButton_, "clearTextButton", {288, 519, 75, 25}},
        {saveButton_, "saveButton", {712, 519, 75, 25}},
        {rankButton_, "rankButton", {408, 248, 64, 32}},
        {progressBar_, "progressBar", {104, 552, 728, 16}},
        {clearResultsButton_, "clearResultsButton", {512, 519, 75, 25}},
        {resultsGrid_, "resultsGrid", {480, 21, 352, 491}},
        {cancelButton_, "cancelButton", {16, 544, 75, 24}},
        {wordCountLabel_, "wordCountLabel", {17, 520, 0, 17}},
    };
    QWidget* previous = nullptr;
    for (const auto& [control, name, geometry] : layout) {
        control->setParent(&client);
        control->setObjectName(QString::fromLatin1(name));
        control->setGeometry(geometry);
        if (previous != nullptr && control->focusPolicy() != Qt::NoFocus)
            setTabOrder(previous, control);
        if (control->focusPolicy() != Qt::NoFocus)
            previous = control;
    }
}

void MainWindow::NameMenuItems()
{
    const struct {
        QObject* item;
        const char* name;
    } menuItems[] = {
        {fileMenu_, "fileMenu"},       {saveAction_, "saveAction"},   {exitAction_, "exitAction"},
        {actionsMenu_, "actionsMenu"}, {rankAction_, "rankAction"},   {helpMenu_, "helpMenu"},
        {helpAction_, "helpAction"},   {aboutAction_, "aboutAction"},
    };
    for (const auto& [item, name] : menuItems)
        item->setObjectName(QString::fromLatin1(name));
}

void MainWindow::StyleControls()
{
    textBox_->setPlainText(QStringLiteral("Paste or write text here:"));
    textBox_->setAccessibleName(QStringLiteral("Text"));

    rankButton_->setFont(ArialBold(15));
    SetTextColour(rankButton_, QPalette::ButtonText, QColor(0, 0, 128));

    progressBar_->setRange(0, 100);
    progressBar_->setValue(0);
    progressBar_->setTextVisible(false);
    progressBar_->setFocusPolicy(Qt::NoFocus);
    progressBar_->setAccessibleName(QStringLiteral("Progress"));
    progressBar_->hide();

    resultsGrid_->setModel(model_);
    resultsGrid_->setAccessibleName(QStringLiteral("Results"));

    cancelButton_->setFont(ArialBold(13));
    SetTextColour(cancelButton_, QPalette::ButtonText, Qt::black);
    cancelButton_->hide();

    wordCountLabel_->setFont(ArialBold(13));
    SetTextColour(wordCountLabel_, QPalette::WindowText, QColor(128, 0, 0));
    wordCountLabel_->setAutoFillBackground(false);  // drawn on the window's colour
    wordCountLabel_->setFocusPolicy(Qt::NoFocus);
}

void MainWindow::ConnectCommands()
{
    connect(clearTextButton_, &QPushButton::clicked, this, &MainWindow::clearText);
    connect(saveButton_, &QPushButton::clicked, this, &MainWindow::save);
    connect(rankButton_, &QPushButton::clicked, this, &MainWindow::rank);
    connect(clearResultsButton_, &QPushButton::clicked, this, &MainWindow::clearResults);
    connect(cancelButton_, &QPushButton::clicked, this, &MainWindow::cancelRun);
    connect(saveAction_, &QAction::triggered, this, &MainWindow::save);
    connect(exitAction_, &QAction::triggered, this, &MainWindow::exit);
    connect(rankAction_, &QAction::triggered, this, &MainWindow::rank);
    connect(helpAction_, &QAction::triggered, this, &MainWindow::showHelp);
    connect(aboutAction_, &QAction::triggered, this, &MainWindow::showAbout);
}

MainWindow::~MainWindow()
{
    // The table goes before the widgets do, so the grid lets go of it first;
    // and the window goes without a close, which would request the end.
    resultsGrid_->setModel(nullptr);
    hide();
    // Help and About belong to whoever made them; this window only kept them
    // above itself, and must not take them with it. Those already gone have
    // left its children.
    for (SecondaryWindow* window : findChildren<SecondaryWindow*>(Qt::FindDirectChildrenOnly))
        window->BelongTo(nullptr);
}

void MainWindow::ShowCentred()
{
    const QSize frame = frameGeometry().size();
    centreOnceFramed_ = frame == size();
    move(SecondaryWindow::CentredOnDesktop(frame));
    show();
}

void MainWindow::moveEvent(QMoveEvent* event)
{
    QMainWindow::moveEvent(event);
    // Once the window manager has framed the window, its true size is known.
    if (centreOnceFramed_ && frameGeometry().size() != size()) {
        centreOnceFramed_ = false;
        move(SecondaryWindow::CentredOnDesktop(frameGeometry().size()));
    }
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    // Closing the main window ends the program, once control is back in the
    // event loop; the window stays until then.
    event->ignore();
    exit();
}

// Each command reports its own failure, where it ran: the failure box comes
// once the command has been abandoned and its guards have undone what they
// keep, as for a failure that notify catches; but the failure never leaves
// the slot through Qt's signals, which take that for undefined behaviour.

void MainWindow::clearText()
{
    application_.ReportFailuresOf([&] {
        textBox_->clear();
        SetWordCountCaption(QString());
    });
}

void MainWindow::save()
{
    application_.ReportFailuresOf([&] { SaveCommand(table_, this, dialogs_, application_.Boxes()).Run(); });
}

void MainWindow::rank()
{
    application_.ReportFailuresOf([&] {
        if (run_.Busy())
            return;
        // Disabling "Rank!" moves the focus on to the next control; it goes
        // back when the run ends, unless the user has put it elsewhere
        // meanwhile.
        const bool rankHadFocus = focusWidget() == rankButton_;
        SetRankEnabled(false);
        const QPointer<QWidget> focusDuringRun = focusWidget();
        const auto reenable = qScopeGuard([&] {
            SetRankEnabled(true);
            if (rankHadFocus && focusWidget() == focusDuringRun)
                rankButton_->setFocus(Qt::OtherFocusReason);
        });
        run_.Run();
    });
}

void MainWindow::clearResults()
{
    application_.ReportFailuresOf([&] {
        model_->TableWillChange();
        table_.EmptyAll();
        model_->TableChanged();
    });
}

void MainWindow::cancelRun()
{
    application_.ReportFailuresOf([&] { run_.RequestCancel(); });
}

void MainWindow::exit()
{
    application_.ReportFailuresOf([&] { application_.Terminate(); });
}

void MainWindow::showHelp()
{
    application_.ReportFailuresOf([&] { help_.ShowAndRaise(); });
}

void MainWindow::showAbout()
{
    application_.ReportFailuresOf([&] { about_.ShowAndRaise(); });
}

void MainWindow::SetRankEnabled(bool enabled)
{
    rankButton_->setEnabled(enabled);
    rankAction_->setEnabled(enabled);
}

InputText MainWindow::ReadText() { return textBox_->Utf8Text(); }

void MainWindow::RunStarted(std::int64_t wordsToCount)
{
    progressBar_->show();
    cancelButton_->show();
    progressMaximum_ = wordsToCount;
    progressPosition_ = std::min(progressPosition_, wordsToCount);
    ShowProgress();
}

void MainWindow::WordsCounted(std::int64_t words)
{
    progressPosition_ = std::min(progressPosition_ + words, progressMaximum_);
    ShowProgress();
}

// QProgressBar resets its value when the range no longer holds it, and its
// range is an int; so the position is kept here and shown, scaled down when
// the count of words does not fit.
void MainWindow::ShowProgress()
{
    constexpr std::int64_t Largest = std::numeric_limits<int>::max();
    const std::int64_t scale = progressMaximum_ > Largest ? progressMaximum_ / Largest + 1 : 1;
    progressBar_->setRange(0, static_cast<int>(progressMaximum_ / scale));
    progressBar_->setValue(static_cast<int>(progressPosition_ / scale));
}

void MainWindow::ProcessEvents() { QCoreApplication::processEvents(QEventLoop::AllEvents); }

bool MainWindow::StopRequested() { return application_.Terminated(); }

void MainWindow::ResultsWillChange() { model_->TableWillChange(); }

void MainWindow::ResultsChanged()
{
    model_->TableChanged();
    // New results are read from rank 1, wherever the old ones were scrolled to.
    resultsGrid_->scrollToTop();
    resultsGrid_->horizontalScrollBar()->setValue(resultsGrid_->horizontalScrollBar()->minimum());
}

void MainWindow::RunEnded(std::int64_t wordCount)
{
    SetWordCountCaption(QStringLiteral("words: ") + QString::number(wordCount));
    progressBar_->hide();
    progressBar_->repaint();
    cancelButton_->hide();
}

void MainWindow::SetWordCountCaption(const QString& caption)
{
    wordCountLabel_->setText(caption);
    wordCountLabel_->setAccessibleName(caption);
    // The label grows to the right to fit its caption.
    wordCountLabel_->resize(wordCountLabel_->sizeHint().width(), 17);
}

}  // namespace lexitally
