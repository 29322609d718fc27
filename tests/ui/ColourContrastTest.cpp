// Every text of the three windows stays readable, whatever the desktop's
// colours: rendered under a light and a dark palette (and the desktop's own,
// when run on one), each text's darkest or lightest pixel against the
// background around it has a contrast ratio of at least 4.5:1 (WCAG AA).
// The figures are printed per palette and text.
#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QImage>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QStyleFactory>
#include <QtTest>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>

#include "AboutWindow.h"
#include "Application.h"
#include "HelpWindow.h"
#include "MainWindow.h"
#include "ResultsGrid.h"
#include "WindowParts.h"

using namespace lexitally;
using namespace lexitally::testing;

namespace {

// Relative luminance, as WCAG 2 defines it for sRGB.
double Luminance(QRgb colour)
{
    const auto linear = [](int channel) {
        const double c = channel / 255.0;
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(qRed(colour)) + 0.7152 * linear(qGreen(colour)) + 0.0722 * linear(qBlue(colour));
}

double ContrastRatio(QRgb a, QRgb b)
{
    const auto [darker, lighter] = std::minmax({Luminance(a), Luminance(b)});
    return (lighter + 0.05) / (darker + 0.05);
}

struct Contrast {
    QRgb background = 0;
    QRgb text = 0;
    double ratio = 1.0;
};

// The text drawn in `area` of the widget: the background is the area's most
// frequent colour, the text its pixel farthest from that in contrast (the
// core of a glyph, where anti-aliasing has not blended it with the background).
Contrast TextContrast(QWidget* widget, const QRect& area)
{
    const QImage shot = widget->grab(area).toImage().convertToFormat(QImage::Format_RGB32);
    std::map<QRgb, int> counts;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x)
            ++counts[shot.pixel(x, y) & 0xFFFFFF];
    Contrast result;
    if (counts.empty())
        return result;
    result.background = std::max_element(counts.begin(), counts.end(), [](const auto& a, const auto& b) {
                            return a.second < b.second;
                        })->first;
    result.text = result.background;
    for (const auto& [colour, count] : counts) {
        const double ratio = ContrastRatio(colour, result.background);
        if (ratio > result.ratio) {
            result.ratio = ratio;
            result.text = colour;
        }
    }
    return result;
}

// A light palette, Fusion's own.
QPalette LightDesktop()
{
    const std::unique_ptr<QStyle> fusion(QStyleFactory::create(QStringLiteral("Fusion")));
    return fusion->standardPalette();
}

// A dark palette as dark desktop themes give Qt: light text on dark faces and
// boxes. GTK's Adwaita:dark leaves the tooltip colours at Qt's pale default.
QPalette DarkDesktop()
{
    QPalette colours(QColor(53, 53, 53), QColor(45, 45, 45));
    colours.setColor(QPalette::Base, QColor(30, 30, 30));
    colours.setColor(QPalette::AlternateBase, QColor(45, 45, 45));
    colours.setColor(QPalette::Text, QColor(238, 238, 236));
    colours.setColor(QPalette::WindowText, QColor(238, 238, 236));
    colours.setColor(QPalette::ButtonText, QColor(238, 238, 236));
    colours.setColor(QPalette::ToolTipBase, QColor(255, 255, 220));
    colours.setColor(QPalette::ToolTipText, Qt::black);
    colours.setColor(QPalette::Highlight, QColor(21, 83, 158));
    colours.setColor(QPalette::HighlightedText, Qt::white);
    return colours;
}

QString Rgb(QRgb colour) { return QColor(colour).name(); }

}  // namespace

class ColourContrastTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { desktop_ = QApplication::palette(); }
    void cleanup() { QApplication::setPalette(desktop_); }

    void everyTextReadable_data()
    {
        QTest::addColumn<QPalette>("palette");
        // Run by hand on a desktop (e.g. QT_QPA_PLATFORMTHEME=gtk3
        // GTK_THEME=Adwaita:dark under Xvfb), this row is that desktop's.
        QTest::newRow("desktop") << desktop_;
        QTest::newRow("light") << LightDesktop();
        QTest::newRow("dark") << DarkDesktop();
    }

    void everyTextReadable()
    {
        QFETCH(QPalette, palette);
        QApplication::setPalette(palette);

        AboutWindow about;
        HelpWindow help;
        MainWindow window(TheApplication(), about, help);
        window.ShowCentred();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        about.ShowAndRaise();
        help.ShowAndRaise();
        QVERIFY(QTest::qWaitForWindowExposed(&about));
        QVERIFY(QTest::qWaitForWindowExposed(&help));

        // The prompt line is the text box's text and, ranked, five words of the grid.
        auto* textBox = PartOf<QWidget>(window, "textBox");
        window.rank();
        auto* cancel = PartOf<QPushButton>(window, "cancelButton");
        cancel->show();  // shown only during a run
        auto* grid = PartOf<ResultsGrid>(window, "resultsGrid");
        grid->selectionModel()->select(grid->model()->index(2, 0), QItemSelectionModel::ClearAndSelect);

        const auto inset = [](QWidget* w, int margin) { return w->rect().adjusted(margin, margin, -margin, -margin); };
        const auto cell = [grid](int row) {
            return grid->visualRect(grid->model()->index(row, 0)).adjusted(1, 1, -1, -1);
        };
        QMenuBar* menuBar = window.menuBar();
        const struct {
            const char* text;
            QWidget* widget;
            QRect area;
        } texts[] = {
            {"text box", textBox, QRect(4, 4, 200, 20)},
            {"Rank!", PartOf<QPushButton>(window, "rankButton"), inset(PartOf<QPushButton>(window, "rankButton"), 4)},
            {"Clear text", PartOf<QPushButton>(window, "clearTextButton"),
             inset(PartOf<QPushButton>(window, "clearTextButton"), 4)},
            {"Clear rank", PartOf<QPushButton>(window, "clearResultsButton"),
             inset(PartOf<QPushButton>(window, "clearResultsButton"), 4)},
            {"Save", PartOf<QPushButton>(window, "saveButton"), inset(PartOf<QPushButton>(window, "saveButton"), 4)},
            {"Cancel", cancel, inset(cancel, 4)},
            {"words: N", PartOf<QLabel>(window, "wordCountLabel"), PartOf<QLabel>(window, "wordCountLabel")->rect()},
            {"grid header", grid->horizontalHeader(),
             QRect(1, 1, ResultsGrid::ColumnWidth - 3, grid->horizontalHeader()->height() - 3)},
            {"grid row 1", grid->viewport(), cell(0)},
            {"grid row 2", grid->viewport(), cell(1)},
            {"grid selected cell", grid->viewport(), cell(2)},
            {"menu bar", menuBar, menuBar->actionGeometry(menuBar->actions().at(0))},
            {"Help text", PartOf<QPlainTextEdit>(help, "helpText")->viewport(), QRect(2, 14, 200, 20)},
            {"Help OK", PartOf<QPushButton>(help, "okButton"), inset(PartOf<QPushButton>(help, "okButton"), 4)},
            {"About title", PartOf<QLabel>(about, "titleLabel"), PartOf<QLabel>(about, "titleLabel")->rect()},
            {"About notice", PartOf<QLabel>(about, "noticeLabel"), PartOf<QLabel>(about, "noticeLabel")->rect()},
            {"About address", PartOf<QLabel>(about, "addressLabel"), PartOf<QLabel>(about, "addressLabel")->rect()},
            {"About OK", PartOf<QPushButton>(about, "okButton"), inset(PartOf<QPushButton>(about, "okButton"), 4)},
        };
        QStringList unreadable;
        for (const auto& t : texts) {
            const Contrast c = TextContrast(t.widget, t.area);
            qInfo("%-6s %-20s %5.2f:1  %s on %s", QTest::currentDataTag(), t.text, c.ratio, qPrintable(Rgb(c.text)),
                  qPrintable(Rgb(c.background)));
            if (c.ratio < 4.5)
                unreadable << QStringLiteral("%1 (%2:1)").arg(QLatin1String(t.text)).arg(c.ratio, 0, 'f', 2);
        }
        QVERIFY2(unreadable.isEmpty(), qPrintable(unreadable.join(QStringLiteral(", "))));
    }

private:
    QPalette desktop_;
};

int main(int argc, char** argv)
{
    Application app(argc, argv);
    ColourContrastTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "ColourContrastTest.moc"
