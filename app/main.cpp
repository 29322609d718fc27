#include "PlaceholderWindow.h"
#include "ProgramIcon.h"
#include "TApplication.h"
#include "TForm2.h"
#include "TForm4.h"

int main(int argc, char* argv[])
{
    lexitally::TApplication app(argc, argv);
    // Lets Wayland compositors and taskbars match the windows to the desktop
    // entry and its icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("lexitally"));
    QApplication::setWindowIcon(lexitally::ProgramIcon());

    lexitally::PlaceholderWindow window;
    // The About and Help windows exist, hidden, for the whole run.
    lexitally::TForm2 about;
    lexitally::TForm4 help;
    window.show();
    return app.exec();
}
