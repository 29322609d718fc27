// Prints the ICU and Qt versions, the platform plugin, and whether German collation
// (through ICU and QCollator) and a std::thread work; exits 1 if one does not.
#include <QApplication>
#include <QCollator>
#include <QLabel>
#include <QTimer>
#include <cstdio>
#include <thread>
#include <unicode/ucol.h>
#include <unicode/uversion.h>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    UErrorCode status = U_ZERO_ERROR;
    UCollator* collator = ucol_open("de", &status);
    const UChar a[] = {0x00e4, 0};  // ä sorts before b in German
    const UChar b[] = {u'b', 0};
    const bool icuOrder = U_SUCCESS(status) && ucol_strcoll(collator, a, -1, b, -1) == UCOL_LESS;
    ucol_close(collator);
    const bool qtOrder = QCollator(QLocale(QLocale::German)).compare(QString::fromUtf16(a), QStringLiteral("b")) < 0;
    int fromThread = 0;
    std::thread([&] { fromThread = 42; }).join();
    QLabel label(QStringLiteral("hello"));
    label.show();
    std::printf("ICU %s, Qt %s, platform %s, ICU collation %s, QCollator %s, std::thread %s\n", U_ICU_VERSION,
                qVersion(), qPrintable(QGuiApplication::platformName()), icuOrder ? "ok" : "WRONG",
                qtOrder ? "ok" : "WRONG", fromThread == 42 ? "ok" : "WRONG");
    QTimer::singleShot(0, &app, &QApplication::quit);
    const int code = app.exec();
    return icuOrder && qtOrder && fromThread == 42 ? code : 1;
}
