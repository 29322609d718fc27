// What the Help and About windows show: settings, control placement, texts,
// fonts, colours and the icon picture.

#include "AboutWindow.h"
#include "HelpWindow.h"
#include "ProgramIcon.h"
#include "SecondaryWindow.h"
#include "WindowParts.h"

#include <QApplication>
#include <QFile>
#include <QFontMetrics>
#include <QImageReader>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>
#include <QUrl>

#include <algorithm>
#include <memory>

using namespace lexitally;
using namespace lexitally::testing;

namespace {

// One fixed pixel format, so that pixel values from different shots can be compared directly.
QImage grabWindow(QWidget* window) { return window->grab().toImage().convertToFormat(QImage::Format_RGB32); }

// Colours of rendered pixels may differ by rounding, never by more.
bool sameColour(QRgb a, QRgb b, int tolerance = 2)
{
    // The limit holds for each channel separately: with tolerance 2, a red of 255 matches 253 but
    // not 252.
    return std::abs(qRed(a) - qRed(b)) <= tolerance && std::abs(qGreen(a) - qGreen(b)) <= tolerance &&
           std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}

// Counts exact matches only, with the alpha byte masked off, so pixels blended at the edge of a
// glyph don't count as its colour.
int countPixels(const QImage& image, QRgb colour)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += (image.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF) ? 1 : 0;
    return count;
}

}  // namespace

// Both windows are made and shown once in initTestCase and shared by the tests, so a test that
// changes one has to put it back, as helpMemo does with its text. Each _data slot supplies the
// rows for the test of the same name; most rows name a window and a control, which window() and
// findChild turn into the widget to check.
class HelpAboutLayoutTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void windowSettings_data();
    void windowSettings();
    void controlGeometry_data();
    void controlGeometry();
    void controlTexts_data();
    void controlTexts();
    void labelFonts_data();
    void labelFonts();
    void helpMemo();
    void image1ShowsIconUnscaled();
    void embeddedIconIsTheIconFile();

private:
    // The owned window for a name from a data row: "Help" gives the Help window, every other name
    // the About window.
    SecondaryWindow* window(const QString& name) const;

    std::unique_ptr<AboutWindow> about_;
    std::unique_ptr<HelpWindow> help_;
};

void HelpAboutLayoutTest::initTestCase()
{
    about_ = std::make_unique<AboutWindow>();
    help_ = std::make_unique<HelpWindow>();
    // The casts give both list entries the same pointer type, without which the loop's list could
    // not be deduced.
    for (SecondaryWindow* w :
         {static_cast<SecondaryWindow*>(about_.get()), static_cast<SecondaryWindow*>(help_.get())}) {
        QVERIFY(w->isHidden());  // created hidden
        // The geometry and pixel tests need windows that are really on screen. A failure here
        // keeps Qt Test from running any of the tests.
        w->ShowAndRaise();
        QVERIFY(QTest::qWaitForWindowExposed(w));
    }
}

void HelpAboutLayoutTest::cleanupTestCase()
{
    help_.reset();
    about_.reset();
}

SecondaryWindow* HelpAboutLayoutTest::window(const QString& name) const
{
    if (name == QLatin1String("Help"))
        return help_.get();
    return about_.get();
}

void HelpAboutLayoutTest::windowSettings_data()
{
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QSize>("clientSize");
    QTest::addColumn<QColor>("background");

    QTest::newRow("Help") << "Help" << QSize(282, 228) << QColor(255, 255, 187);
    QTest::newRow("About") << "About" << QSize(308, 226) << QColor(255, 255, 204);
}

void HelpAboutLayoutTest::windowSettings()
{
    QFETCH(QString, caption);
    QFETCH(QSize, clientSize);
    QFETCH(QColor, background);
    SecondaryWindow* w = window(caption);

    QCOMPARE(w->windowTitle(), caption);
    // QWidget::size leaves out the window frame, so this is the client area whatever decoration
    // the window manager adds.
    QCOMPARE(w->size(), clientSize);
    QVERIFY(w->layout() == nullptr);  // controls at fixed places

    const Qt::WindowFlags buttons = Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                                    Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint;
    // Masked with the four hints, so that other flags on the window don't matter while each of
    // these must be set.
    QCOMPARE(w->windowFlags() & buttons, buttons);
    QVERIFY(w->minimumSize() != w->maximumSize());  // sizeable

    // The icon carries every size the icon file has, so title bars and task
    // switchers can pick a sharp one.
    const QList<QSize> sizes = w->windowIcon().availableSizes();
    for (int side : {16, 32, 48, 256})
        QVERIFY2(sizes.contains(QSize(side, side)), qPrintable(QString::number(side)));

    // Background drawn in the corners of the client area.
    const QImage shot = grabWindow(w);
    // One pixel in from the edges: for Help, 282 x 228, the samples are (1, 1) and (280, 226),
    // where no control lies.
    QCOMPARE(QColor(shot.pixel(1, 1)), background);
    QCOMPARE(QColor(shot.pixel(clientSize.width() - 2, clientSize.height() - 2)), background);
}

void HelpAboutLayoutTest::controlGeometry_data()
{
    QTest::addColumn<QString>("windowName");
    QTest::addColumn<QString>("control");
    QTest::addColumn<QRect>("geometry");  // width -1: as wide as its text

    QTest::newRow("Help helpText") << "Help"
                                   << "helpText" << QRect(8, 8, 264, 176);
    QTest::newRow("Help okButton") << "Help"
                                   << "okButton" << QRect(96, 192, 75, 25);
    QTest::newRow("About icon") << "About"
                                << "icon" << QRect(24, 24, 34, 32);
    // In a row with width -1 the height is a minimum, not an exact value.
    QTest::newRow("About titleLabel") << "About"
                                      << "titleLabel" << QRect(72, 32, -1, 20);
    QTest::newRow("About noticeLabel") << "About"
                                       << "noticeLabel" << QRect(72, 56, -1, 14);
    QTest::newRow("About okButton") << "About"
                                    << "okButton" << QRect(115, 144, 75, 25);
    QTest::newRow("About addressLabel") << "About"
                                        << "addressLabel" << QRect(72, 192, -1, 17);
}

void HelpAboutLayoutTest::controlGeometry()
{
    QFETCH(QString, windowName);
    QFETCH(QString, control);
    QFETCH(QRect, geometry);

    auto* widget = window(windowName)->findChild<QWidget*>(control);
    QVERIFY(widget != nullptr);
    // findChild searches at every depth. The control must sit directly in the window, since pos()
    // is relative to the parent and the expected places are window coordinates.
    QCOMPARE(widget->parentWidget(), window(windowName));
    QCOMPARE(widget->pos(), geometry.topLeft());
    // QRect(72, 32, -1, 20) still has the top left corner 72,32 and reports its width as -1, so
    // the position check above works for both kinds of row.
    if (geometry.width() >= 0) {
        QCOMPARE(widget->size(), geometry.size());
        return;
    }

    // A label hugging its text: wide enough for all of it, no wider than Qt's
    // own size for it, and at least as high as laid out unless the font needs more.
    auto* label = qobject_cast<QLabel*>(widget);
    QVERIFY(label != nullptr);
    const QFontMetrics metrics(label->font());
    QVERIFY(label->width() >= metrics.horizontalAdvance(label->text()));
    QCOMPARE(label->width(), label->sizeHint().width());
    // For a height of 20, a size hint of 18 expects 20 and a hint of 22 expects 22.
    QCOMPARE(label->height(), std::max(geometry.height(), label->sizeHint().height()));
    QVERIFY(label->height() >= metrics.height());
}

void HelpAboutLayoutTest::controlTexts_data()
{
    QTest::addColumn<QString>("windowName");
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("pattern");  // whole text must match

    QTest::newRow("Help OK") << "Help"
                             << "okButton"
                             << "OK";
    QTest::newRow("About OK") << "About"
                              << "okButton"
                              << "OK";
    QTest::newRow("About title") << "About"
                                 << "titleLabel"
                                 << "Lexitally v2\\.0\\.4";
    // Any single line that contains the program's name will do; a line break makes it fail.
    QTest::newRow("About notice") << "About"
                                  << "noticeLabel"
                                  << "[^\\n]*Lexitally[^\\n]*";
    QTest::newRow("About web address") << "About"
                                       << "addressLabel"
                                       << "https://(www\\.)?example\\.(org|com)/?";
}

void HelpAboutLayoutTest::controlTexts()
{
    QFETCH(QString, windowName);
    QFETCH(QString, control);
    QFETCH(QString, pattern);

    QObject* widget = window(windowName)->findChild<QWidget*>(control);
    QVERIFY(widget != nullptr);
    // Stays empty when the control is neither a button nor a label, and none of the patterns
    // matches an empty text.
    QString text;
    if (auto* button = qobject_cast<QPushButton*>(widget))
        text = button->text();
    else if (auto* label = qobject_cast<QLabel*>(widget))
        text = label->text();
    // Anchored at both ends, so "OK" does not accept "OK " or "Not OK".
    const QRegularExpression expected(QRegularExpression::anchoredPattern(pattern));
    QVERIFY2(expected.match(text).hasMatch(), qPrintable(text));
}

void HelpAboutLayoutTest::labelFonts_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("family");  // empty: the window's font
    QTest::addColumn<int>("pixelSize");
    QTest::addColumn<bool>("bold");
    QTest::addColumn<QColor>("colour");

    QTest::newRow("titleLabel") << "titleLabel"
                                << "Arial" << 16 << true << QColor(0, 0, 128);
    // The size and weight are placeholders here: with an empty family the whole font is compared
    // with the window's.
    QTest::newRow("noticeLabel") << "noticeLabel" << QString() << -1 << false << QColor(0, 0, 0);
    QTest::newRow("addressLabel") << "addressLabel"
                                  << "Arial" << 13 << true << QColor(0, 0, 0);
}

void HelpAboutLayoutTest::labelFonts()
{
    QFETCH(QString, control);
    QFETCH(QString, family);
    QFETCH(int, pixelSize);
    QFETCH(bool, bold);
    QFETCH(QColor, colour);

    auto* label = about_->findChild<QLabel*>(control);
    QVERIFY(label != nullptr);
    if (family.isEmpty()) {
        QCOMPARE(label->font(), about_->font());
    } else {
        // family() is the family asked for, so this holds even where the system draws with a
        // substitute font.
        QCOMPARE(label->font().family(), family);
        QCOMPARE(label->font().pixelSize(), pixelSize);
        QCOMPARE(label->font().bold(), bold);
        QVERIFY(!label->font().fixedPitch());
    }

    // Drawn in its colour, straight on the window's background: the label has
    // none of its own.
    QVERIFY(!label->autoFillBackground());
    // The label is a direct child of the window, so its geometry can crop the window's shot as it
    // stands.
    const QImage shot = grabWindow(about_.get()).copy(label->geometry());
    // The match is exact, so at least one pixel must carry the full text colour, unblended with
    // the background.
    QVERIFY2(countPixels(shot, colour.rgb()) > 0, "text colour not drawn");
    QVERIFY2(countPixels(shot, QColor(255, 255, 204).rgb()) > 0, "window background not showing through");
}

void HelpAboutLayoutTest::helpMemo()
{
    QPlainTextEdit* memo = PartOf<QPlainTextEdit>(*help_, "helpText");
    const QStringList expected{
        QString(), "It's easy,",     QString(), "1- Paste or write in the left panel.",
        QString(), "2- Click Rank!", QString(), "3- Save your work as text file.",
        QString(), QString(),
    };
    const QStringList lines = memo->toPlainText().split(QLatin1Char('\n'));
    // Checked before lines[10] is read: a failing QCOMPARE leaves the test, so the index cannot
    // run past the end.
    QCOMPARE(lines.size(), 11);
    // The first ten lines are fixed; the eleventh is matched by pattern below.
    QCOMPARE(lines.mid(0, 10), expected);
    QVERIFY2(QRegularExpression(R"(^ {12}[A-Za-z0-9._-]+@example\.com$)").match(lines[10]).hasMatch(),
             qPrintable(lines[10]));

    QVERIFY(!memo->isReadOnly());
    QCOMPARE(memo->lineWrapMode(), QPlainTextEdit::WidgetWidth);
    QCOMPARE(memo->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    QCOMPARE(memo->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);

    // The support address, on the last line, is in view without scrolling.
    QTextCursor end(memo->document());
    end.movePosition(QTextCursor::End);
    // cursorRect is in viewport coordinates, so the bottom of the last line can be compared with
    // the viewport's height directly.
    QVERIFY(memo->cursorRect(end).bottom() <= memo->viewport()->height());

    // Background of the text box itself, away from the text.
    const QImage shot = grabWindow(help_.get());
    const QRect box = memo->geometry();
    // Tolerance 0: a plain fill involves no blending, so the colour must be exact.
    QVERIFY(sameColour(shot.pixel(box.right() - 6, box.bottom() - 6), qRgb(255, 255, 206), 0));

    // A line longer than the box wraps instead of running off to the right.
    const QString original = memo->toPlainText();
    // Twelve words of nine letters and eleven blanks make 119 characters, appended as a block of
    // their own.
    memo->appendPlainText(QStringList(12, QStringLiteral("frequency")).join(QLatin1Char(' ')));
    // lineCount is the number of lines the block was laid out in, so more than one means it
    // wrapped.
    QVERIFY(memo->document()->lastBlock().layout()->lineCount() > 1);
    // The window is shared with the other tests, so the text goes back to what it was.
    memo->setPlainText(original);
}

void HelpAboutLayoutTest::image1ShowsIconUnscaled()
{
    // The icon file's deepest 32 x 32 image, drawn on the window background at
    // the picture's top left corner, pixel for pixel.
    QImageReader reader(ProgramIconPath(), "ico");
    // Images are counted from 0, so this is the eighth in the file; the size check below confirms
    // the choice.
    QVERIFY(reader.jumpToImage(7));  // 32 x 32 at 32 bits
    const QImage icon = reader.read();
    QCOMPARE(icon.size(), QSize(32, 32));

    // The picture's area is two pixels wider than the icon. Those two columns must stay
    // background, so an icon stretched to 34 pixels would fail.
    QImage expected(34, 32, QImage::Format_RGB32);
    expected.fill(QColor(255, 255, 204));
    QPainter painter(&expected);
    // Drawing blends the icon's transparent pixels with the fill, giving the colours the window
    // should show.
    painter.drawImage(0, 0, icon);
    // Painting has to be finished before the image's pixels are read.
    painter.end();

    const QImage shot = grabWindow(about_.get()).copy(PartOf<QLabel>(*about_, "icon")->geometry());
    // Equal sizes first, so that the loops below never read outside the shot.
    QCOMPARE(shot.size(), expected.size());
    for (int y = 0; y < expected.height(); ++y)
        for (int x = 0; x < expected.width(); ++x)
            QVERIFY2(sameColour(shot.pixel(x, y), expected.pixel(x, y)),
                     qPrintable(QStringLiteral("pixel %1,%2").arg(x).arg(y)));
}

void HelpAboutLayoutTest::embeddedIconIsTheIconFile()
{
    QFile embedded(ProgramIconPath());
    QFile source(QStringLiteral(LEXITALLY_ICON_FILE));
    // Both opens are checked because a file that isn't open reads as empty, and two empty results
    // would compare equal.
    QVERIFY(embedded.open(QIODevice::ReadOnly));
    QVERIFY(source.open(QIODevice::ReadOnly));
    QCOMPARE(embedded.readAll(), source.readAll());
}

// This main makes a plain QApplication, so tests here can use PartOf but not TheApplication, which
// ends the run without a lexitally::Application.
QTEST_MAIN(HelpAboutLayoutTest)
#include "HelpAboutLayoutTest.moc"
