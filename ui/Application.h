#pragma once

#include <QApplication>

#include <new>
#include <utility>

#include "Exception.h"
#include "MessageBox.h"

namespace lexitally {

// The application object: runs the event loop, holds the terminate flag and
// reports every failure of a command.
//
// A failure anywhere in a command, also one started from the processing of
// pending events inside a ranking run, abandons that command and reaches
// ReportFailure; the event loop then goes on. Each command catches its own
// failure where it runs (ReportFailuresOf), since Qt does not let an
// exception leave a slot or a queued call; notify catches what escapes an
// event handler anyway.
class Application : public QApplication {
    Q_OBJECT

public:
    Application(int& argc, char** argv);

    // The application object, when it is one of these: none for a widget
    // tested on its own.
    static Application* Instance();

    // Runs `command`, catching what it throws: Exception and its kinds as
    // they are, exhausted memory as OutOfMemoryError, any other standard
    // exception as an Exception with its text; each goes to ReportFailure.
    // Anything else is no failure of the program's and goes on.
    template <typename Command>
    void ReportFailuresOf(Command&& command)
    {
        try {
            std::forward<Command>(command)();
        } catch (const Exception& failure) {
            ReportFailure(failure);
        } catch (const std::bad_alloc&) {
            ReportFailure(outOfMemory_);
        } catch (const std::exception& failure) {
            ReportFailure(Exception(failure.what()));
        }
    }

    // Delivers one event, catching what its handler throws as
    // ReportFailuresOf does: the last resort for what a handler lets escape.
    bool notify(QObject* receiver, QEvent* event) override;

    // The failure report: shows the failure box and goes on after OK; ends the
    // program at once, with exit code 0, after Cancel or when a failure
    // arrives while the box of an earlier one is still open. Shows nothing
    // once termination was requested.
    void ReportFailure(const Exception& failure);

    // Requests the end of the program: the event loop ends once control is
    // back in it, never while a handler is still running. The flag is never
    // cleared.
    void Terminate();
    bool Terminated() const { return terminated_; }

    // The boxes the program shows, the failure box among them.
    MessageBox& Boxes() { return boxes_; }

    // The failure box's text for `failure` as the user reads it: the failure's
    // own text with a full stop, an empty line and the two choices.
    static QString FailureText(const Exception& failure);

private:
    [[noreturn]] static void EndAtOnce();

    MessageBox boxes_;
    bool reporting_ = false;
    bool terminated_ = false;
    // Made up front: when memory is exhausted there may be none left to make it.
    const OutOfMemoryError outOfMemory_;
};

}  // namespace lexitally
