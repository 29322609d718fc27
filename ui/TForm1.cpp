/*
 * Builds the main window, wires its buttons and menu entries to shared handlers and serves the
 * ranking run as its hooks. Button5Click starts the run, which calls back here to read the text,
 * move the progress bar, handle waiting events and announce changes to table_. Because events are
 * handled in the middle of a run, handlers can be entered while Button5Click is still on the
 * stack. Cancel and Exit therefore leave a request and return. Changes to table_ are bracketed by
 * TableWillChange and TableChanged on model_, which shows the same table in the grid.
 */
#include "TForm1.h"

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QHeaderView>
#include <QLabel>
#include <QMenuBar>
#include <QMoveEvent>
#include <QProgressBar>
#include <QPushButton>

#include <limits>

#include "ProgramIcon.h"
#include "ResultsGrid.h"
#include "ResultsModel.h"
#include "SaveCommand.h"
#include "SecondaryWindow.h"
#include "TApplication.h"
#include "TForm2.h"
#include "TForm4.h"
#include "TextBox.h"

namespace lexitally {

TForm1* Form1 = nullptr;

const QColor TForm1::BackgroundColour(126, 175, 194);

namespace {

// The button has no parent yet. The constructor's layout loop gives it one, and with the parent an
// owner that deletes it.
QPushButton* MakeButton(const QString& caption)
{
    auto* button = new QPushButton(caption);
    // No button is the default: Enter belongs to the text box.
    button->setAutoDefault(false);
    button->setDefault(false);
    button->setAccessibleName(caption);
    return button;
}

// Sized in pixels rather than points, because the controls have fixed pixel geometry and a size in
// points would grow with the screen's resolution.
QFont ArialBold(int pixelSize)
{
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(pixelSize);
    font.setBold(true);
    font.setStyleHint(QFont::SansSerif);
    return font;
}

// Works on a copy of the palette, so the other roles keep their colours. Setting a role without a
// colour group sets it for active, inactive and disabled alike, so "Rank!" keeps its colour while
// it is disabled.
void SetTextColour(QWidget* widget, QPalette::ColorRole role, const QColor& colour)
{
    QPalette colours = widget->palette();
    colours.setColor(role, colour);
    widget->setPalette(colours);
}

}  // namespace

// Members are built in the order the header declares them, not the order written here. table_
// stands before model_, so the model gets a finished table. run_ gets this window as its hooks
// while the window is still being built.
TForm1::TForm1(const Collator& collator)
    : QMainWindow(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                               Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint),
      Memo1(new TextBox),
      Button2(MakeButton(QStringLiteral("Clear text"))),
      Button4(MakeButton(QStringLiteral("Save"))),
      Button5(MakeButton(QStringLiteral("Rank!"))),
      ProgressBar1(new QProgressBar),
      Button6(MakeButton(QStringLiteral("Clear rank"))),
      StringGrid1(new ResultsGrid),
      Button7(MakeButton(QStringLiteral("Cancel"))),
      Label4(new QLabel),
      MenuItem1(menuBar()->addMenu(QStringLiteral("File"))),
      MenuItem7(MenuItem1->addAction(QStringLiteral("Save Results"))),
      MenuItem11(MenuItem1->addAction(QStringLiteral("Exit"))),
      MenuItem3(menuBar()->addMenu(QStringLiteral("Actions"))),
      MenuItem6(MenuItem3->addAction(QStringLiteral("Rank!"))),
      MenuItem2(menuBar()->addMenu(QStringLiteral("Help"))),
      MenuItem4(MenuItem2->addAction(QStringLiteral("Help"))),
      MenuItem8(MenuItem2->addAction(QStringLiteral("About"))),
      model_(new ResultsModel(table_, this)),
      run_(*this, collator)
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Lexitally v2.0.4"));
    setWindowIcon(ProgramIcon());

    auto* client = new QWidget(this);
    client->setObjectName(QStringLiteral("client"));
    client->setFixedSize(ClientSize);
    // A plain child widget does not paint its Window colour by itself. Without this the background
    // colour set next would not be filled in.
    client->setAutoFillBackground(true);
    SetTextColour(client, QPalette::Window, BackgroundColour);
    setCentralWidget(client);

    // Every control at its place in the client area, in tab order.
    const struct {
        QWidget* control;
        const char* name;
        QRect geometry;
    } layout[] = {
        {Memo1, "Memo1", {16, 24, 384, 488}},
        {Button2, "Button2", {288, 519, 75, 25}},
        {Button4, "Button4", {712, 519, 75, 25}},
        {Button5, "Button5", {408, 248, 64, 32}},
        {ProgressBar1, "ProgressBar1", {104, 552, 728, 16}},
        {Button6, "Button6", {512, 519, 75, 25}},
        {StringGrid1, "StringGrid1", {480, 21, 352, 491}},
        {Button7, "Button7", {16, 544, 75, 24}},
        {Label4, "Label4", {17, 520, 0, 17}},
    };
    // The last control that takes the focus. Controls without focus are passed over, so the tab
    // chain joins their neighbours directly.
    QWidget* previous = nullptr;
    for (const auto& [control, name, geometry] : layout) {
        control->setParent(client);
        control->setObjectName(QString::fromLatin1(name));
        // Label4 starts with a width of 0 and shows nothing until SetWordCountCaption fits it to a
        // caption.
        control->setGeometry(geometry);
        if (previous != nullptr && control->focusPolicy() != Qt::NoFocus)
            setTabOrder(previous, control);
        if (control->focusPolicy() != Qt::NoFocus)
            previous = control;
    }

    Memo1->setPlainText(QStringLiteral("Paste or write text here:"));
    Memo1->setAccessibleName(QStringLiteral("Text"));

    Button5->setFont(ArialBold(15));
    SetTextColour(Button5, QPalette::ButtonText, QColor(0, 0, 128));

    ProgressBar1->setRange(0, 100);
    ProgressBar1->setValue(0);
    ProgressBar1->setTextVisible(false);
    ProgressBar1->setFocusPolicy(Qt::NoFocus);
    ProgressBar1->setAccessibleName(QStringLiteral("Progress"));
    // Showing a window also shows its children, except those hidden explicitly. The bar and
    // Button7 are hidden here for that reason and appear through SetProgressVisible and
    // SetCancelVisible.
    ProgressBar1->hide();

    StringGrid1->setModel(model_);
    StringGrid1->setAccessibleName(QStringLiteral("Results"));

    Button7->setFont(ArialBold(13));
    SetTextColour(Button7, QPalette::ButtonText, Qt::black);
    Button7->hide();

    Label4->setFont(ArialBold(13));
    SetTextColour(Label4, QPalette::WindowText, QColor(128, 0, 0));
    Label4->setAutoFillBackground(false);  // drawn on the window's colour
    Label4->setFocusPolicy(Qt::NoFocus);

    connect(Button2, &QPushButton::clicked, this, &TForm1::Button2Click);
    connect(Button4, &QPushButton::clicked, this, &TForm1::Button4Click);
    connect(Button5, &QPushButton::clicked, this, &TForm1::Button5Click);
    connect(Button6, &QPushButton::clicked, this, &TForm1::Button6Click);
    connect(Button7, &QPushButton::clicked, this, &TForm1::Button7Click);
    connect(MenuItem7, &QAction::triggered, this, &TForm1::Button4Click);
    connect(MenuItem11, &QAction::triggered, this, &TForm1::MenuItem11Click);
    connect(MenuItem6, &QAction::triggered, this, &TForm1::Button5Click);
    connect(MenuItem4, &QAction::triggered, this, &TForm1::MenuItem4Click);
    connect(MenuItem8, &QAction::triggered, this, &TForm1::MenuItem8Click);

    run_.SetMessageInterval(MessageInterval);

    // Fixed size: the client area and the menu bar, nothing to resize.
    setFixedSize(ClientSize.width(), ClientSize.height() + menuBar()->sizeHint().height());
    // Registered last, when the controls and connections are in place.
    Form1 = this;
}

TForm1::~TForm1()
{
    // The table goes before the widgets do, so the grid lets go of it first;
    // and the window goes without a close, which would request the end.
    StringGrid1->setModel(nullptr);
    hide();
    // Another window may have registered itself since, and its pointer must stay.
    if (Form1 == this)
        Form1 = nullptr;
}

void TForm1::ShowCentred()
{
    const QSize frame = frameGeometry().size();
    // Equal sizes mean that no frame has been added yet. The position is then provisional, and
    // moveEvent centres the window once more.
    centreOnceFramed_ = frame == size();
    move(SecondaryWindow::CentredOnDesktop(frame));
    show();
}

void TForm1::moveEvent(QMoveEvent* event)
{
    QMainWindow::moveEvent(event);
    // Once the window manager has framed the window, its true size is known.
    if (centreOnceFramed_ && frameGeometry().size() != size()) {
        // Cleared before the move, because move can deliver another moveEvent, which would
        // otherwise centre again.
        centreOnceFramed_ = false;
        move(SecondaryWindow::CentredOnDesktop(frameGeometry().size()));
    }
}

void TForm1::closeEvent(QCloseEvent* event)
{
    // Closing the main window ends the program, once control is back in the
    // event loop; the window stays until then.
    event->ignore();
    MenuItem11Click();
}

// The caption counted the words of the text now gone, so it is emptied too. The results stay in
// the grid.
void TForm1::Button2Click()
{
    Memo1->clear();
    SetWordCountCaption({});
}

void TForm1::Button4Click()
{
    SaveCommand(table_, this, dialogs_, Application->Boxes()).Button4Click();
}

void TForm1::Button5Click()
{
    // A run handles events as it goes, so this handler can be entered again before the first call
    // has returned. The second call must leave without touching the buttons, or its guard would
    // enable them in the middle of the run.
    if (run_.Busy())
        return;
    SetRankEnabled(false);
    // Enables the button and the menu entry on every way out of the function, an exception from
    // the run included.
    struct Reenable {
        TForm1* form;
        ~Reenable() { form->SetRankEnabled(true); }
    } reenable{this};
    run_.Button5Click();
}

void TForm1::Button6Click()
{
    model_->TableWillChange();
    table_.EmptyAll();
    model_->TableChanged();
}

// Sets a flag on the run and returns. Nothing is stopped or undone here.
void TForm1::Button7Click() { run_.CancelRequested = true; }

void TForm1::MenuItem11Click() { Application->Terminate(); }

void TForm1::MenuItem4Click() { Form4->ShowAndRaise(); }

void TForm1::MenuItem8Click() { Form2->ShowAndRaise(); }

void TForm1::SetRankEnabled(bool enabled)
{
    Button5->setEnabled(enabled);
    MenuItem6->setEnabled(enabled);
}

InputText TForm1::ReadInputText() { return Memo1->Utf8Text(); }

void TForm1::SetProgressVisible(bool visible) { ProgressBar1->setVisible(visible); }

void TForm1::SetProgressMax(std::int64_t maximum)
{
    progressMaximum_ = maximum;
    // Keeps the position within the maximum: at position 80, a new maximum of 50 pulls it back to
    // 50.
    progressPosition_ = std::min(progressPosition_, maximum);
    ShowProgress();
}

void TForm1::AdvanceProgress(std::int64_t steps)
{
    // Steps past the end are cut off, so 95 of 100 advanced by 10 shows 100.
    progressPosition_ = std::min(progressPosition_ + steps, progressMaximum_);
    ShowProgress();
}

// QProgressBar resets its value when the range no longer holds it, and its
// range is an int; so the position is kept here and shown, scaled down when
// the count of words does not fit.
void TForm1::ShowProgress()
{
    constexpr std::int64_t Largest = std::numeric_limits<int>::max();
    // The added 1 makes up for the division rounding down. For 5,000,000,000 words, 5,000,000,000
    // / 2,147,483,647 gives 2, and half the count would still be too large for an int. With a
    // scale of 3 the range ends at 1,666,666,666.
    const std::int64_t scale = progressMaximum_ > Largest ? progressMaximum_ / Largest + 1 : 1;
    // The range goes first, because QProgressBar ignores a value outside its current range. A
    // maximum of 0 makes the range 0 to 0, which it draws as a busy indicator.
    ProgressBar1->setRange(0, static_cast<int>(progressMaximum_ / scale));
    ProgressBar1->setValue(static_cast<int>(progressPosition_ / scale));
}

// Paints at once. A plain update would wait until control is back in the event loop.
void TForm1::RepaintProgress() { ProgressBar1->repaint(); }

void TForm1::SetCancelVisible(bool visible) { Button7->setVisible(visible); }

// User input is handled here as well, so clicks, typing and menu commands run inside the ranking.
// This is how Button7Click gets its turn, and why Button5Click tests Busy first.
void TForm1::ProcessPendingMessages() { QCoreApplication::processEvents(QEventLoop::AllEvents); }

// Without an Application object there is nobody to ask for the end, and the answer is no.
bool TForm1::TerminationRequested() { return Application != nullptr && Application->Terminated(); }

void TForm1::SetWordCountCaption(const std::string& caption)
{
    // The text must be set before the resize below, which takes its width from the label's size
    // hint.
    const QString text = QString::fromStdString(caption);
    Label4->setText(text);
    Label4->setAccessibleName(text);
    // The label grows to the right to fit its caption.
    Label4->resize(Label4->sizeHint().width(), 17);
}

void TForm1::TableUpdateBegins() { model_->TableWillChange(); }

void TForm1::TableUpdateEnds() { model_->TableChanged(); }

}  // namespace lexitally
