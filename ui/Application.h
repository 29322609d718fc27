#pragma once

#include <QApplication>

#include "Exception.h"
#include "MessageBox.h"

namespace lexitally {

// The application object: runs the event loop, holds the terminate flag and
// reports every failure that escapes an event handler.
//
// A failure anywhere in a handler, also one started from the processing of
// pending events inside a ranking run, abandons that handler and reaches
// ReportFailure; the event loop then goes on.
class Application : public QApplication {
    Q_OBJECT

public:
    Application(int& argc, char** argv);

    // Delivers one event, catching what its handler throws: Exception and its
    // kinds as they are, exhausted memory as OutOfMemoryError, any other standard
    // exception as an Exception with its text.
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
