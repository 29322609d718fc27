#include "ProgramIcon.h"
#include "TApplication.h"
#include "TForm1.h"
#include "TForm2.h"
#include "TForm4.h"

int main(int argc, char* argv[])
{
    lexitally::TApplication app(argc, argv);
    // Lets Wayland compositors and taskbars match the windows to the desktop
    // entry and its icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("lexitally"));
    QApplication::setWindowIcon(lexitally::ProgramIcon());

    // The main window first, then About and Help, which stay hidden until asked for.
    lexitally::TForm1 main;
    lexitally::TForm2 about;
    lexitally::TForm4 help;
    main.ShowCentred();
    app.exec();
    return 0;
}
