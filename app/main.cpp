#include "AboutWindow.h"
#include "Application.h"
#include "HelpWindow.h"
#include "MainWindow.h"
#include "ProgramIcon.h"

int main(int argc, char* argv[])
{
    lexitally::Application application(argc, argv);
    // Lets Wayland compositors and taskbars match the windows to the desktop
    // entry and its icon.
    QGuiApplication::setDesktopFileName(QStringLiteral(LEXITALLY_APP_ID));
    QApplication::setWindowIcon(lexitally::ProgramIcon());

    // About and Help stay hidden until the main window's menu asks for them.
    // All three windows are main's own; while the main window lives it keeps
    // the other two above itself as its dialogs, and hands them back when it
    // goes.
    lexitally::AboutWindow about;
    lexitally::HelpWindow help;
    lexitally::MainWindow mainWindow(application, about, help);
    mainWindow.ShowCentred();
    application.exec();
    return 0;
}
