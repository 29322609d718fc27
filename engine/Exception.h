#pragma once

#include <stdexcept>
#include <string>

namespace lexitally {

// The failure kinds a command can end with. Every failure that escapes a
// command reaches the user through the application's failure box, which
// shows what().
class Exception : public std::runtime_error {
public:
    explicit Exception(const std::string& message) : std::runtime_error(message) {}
};

// A file operation of the results-file writer failed; `code` is the run-time
// error code whose text is the message.
class EInOutError : public Exception {
public:
    EInOutError(int code, const std::string& message) : Exception(message), code_(code) {}
    int code() const noexcept { return code_; }

private:
    int code_;
};

// A text that should hold an integer does not.
class EConvertError : public Exception {
public:
    using Exception::Exception;
};

// Memory is exhausted.
class EOutOfMemory : public Exception {
public:
    EOutOfMemory() : Exception("Out of memory") {}
};

// Misuse of a TStringList: an index out of bounds, a change to a sorted list.
class EStringListError : public Exception {
public:
    using Exception::Exception;
};

// A cell of the results table outside its columns and rows.
class EGridError : public Exception {
public:
    using Exception::Exception;
};

}  // namespace lexitally
