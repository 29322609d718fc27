// The window matches words by the user's own collation, as the program makes
// it: on Linux from the locale of the environment, on Windows from the
// user's regional format, which under Wine follows the Unix locale that Wine
// starts in. ctest runs this in Turkish and in German, naming the language
// in LEXITALLY_TEST_LANGUAGE: Turkish dots its capital I, so "I" is no case
// of "i" there, while elsewhere the dot of "İ" is an accent.

#include <QPushButton>
#include <QtTest>

#include <algorithm>
#include <cstdlib>
#include <iterator>

#include "AboutWindow.h"
#include "Application.h"
#include "HelpWindow.h"
#include "MainWindow.h"
#include "TableRows.h"
#include "TextBox.h"
#include "WindowParts.h"

using namespace lexitally;
using namespace lexitally::testing;

class RegionalFormatTest : public QObject {
    Q_OBJECT

private slots:
    void wordsMatchInTheUsersCollation();
};

void RegionalFormatTest::wordsMatchInTheUsersCollation()
{
    const struct {
        QLatin1String language;
        QStringList rows;  // word (as last spelt), count, rank
    } collations[] = {
        {QLatin1String("tr"), {QString::fromUtf8("\u0130stanbul 2 1"), QStringLiteral("Istanbul 1 2")}},
        {QLatin1String("de"), {QStringLiteral("Istanbul 2 1"), QString::fromUtf8("\u0130stanbul 1 2")}},
    };
    const QLatin1String language(std::getenv("LEXITALLY_TEST_LANGUAGE"));
    const auto collation = std::find_if(std::begin(collations), std::end(collations),
                                        [&](const auto& known) { return known.language == language; });
    if (collation == std::end(collations))
        QSKIP("LEXITALLY_TEST_LANGUAGE names no language of this test (ctest sets it)");

    AboutWindow about;
    HelpWindow help;
    MainWindow window(TheApplication(), about, help);  // the user's collation, as the program has it
    window.ShowCentred();
    PartOf<TextBox>(window, "textBox")->setPlainText(QString::fromUtf8("istanbul \u0130stanbul Istanbul"));
    QTest::mouseClick(PartOf<QPushButton>(window, "rankButton"), Qt::LeftButton);

    QStringList rows;
    for (std::int64_t r = 1; r < window.Results().RowCount(); ++r) {
        const checks::Row row = checks::RowOf(window.Results(), r);
        rows << QString::fromStdString(row[0] + " " + row[1] + " " + row[2]);
    }
    QCOMPARE(rows, collation->rows);
}

int main(int argc, char** argv)
{
    Application app(argc, argv);
    RegionalFormatTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "RegionalFormatTest.moc"
