#include "Application.h"

#include <cstdlib>
#include <string>

namespace lexitally {

Application::Application(int& argc, char** argv) : QApplication(argc, argv) {}

Application* Application::Instance() { return qobject_cast<Application*>(QCoreApplication::instance()); }

bool Application::notify(QObject* receiver, QEvent* event)
{
    bool delivered = false;
    ReportFailuresOf([&] { delivered = QApplication::notify(receiver, event); });
    return delivered;
}

QString Application::FailureText(const Exception& failure)
{
    std::string text = failure.what();
    if (!text.empty() && text.back() != '.')
        text += '.';
    text += "\r\rPress Ok to ignore and risk data corruption.\rPress Cancel to kill the program.";
    return QString::fromStdString(text);
}

void Application::ReportFailure(const Exception& failure)
{
    // A failure escaping from the failure box's own message loop: a second box
    // could only repeat the trouble.
    if (reporting_)
        EndAtOnce();
    reporting_ = true;
    // After "Exit" the user has asked for nothing more than the end.
    if (!terminated_) {
        MessageBox::Answer answer = MessageBox::Answer::Cancel;
        try {
            answer = boxes_.ShowFailure(FailureText(failure));
        } catch (...) {
            EndAtOnce();  // the box itself failed, which is a failure while reporting
        }
        if (answer != MessageBox::Answer::Ok)
            EndAtOnce();
    }
    reporting_ = false;
}

void Application::Terminate()
{
    terminated_ = true;
    // Ends the main event loop once the running handler has returned.
    QCoreApplication::exit(0);
}

void Application::EndAtOnce()
{
    // Nothing is saved, flushed or asked: the user chose to kill the program.
    std::_Exit(0);
}

}  // namespace lexitally
