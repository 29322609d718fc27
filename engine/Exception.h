#pragma once

#include <stdexcept>
#include <string>
#include <system_error>
#include <utility>

namespace lexitally {

// The failure kinds a command can end with. Every failure that escapes a
// command reaches the user through the application's failure box, which
// shows what().
class Exception : public std::runtime_error {
public:
    explicit Exception(const std::string& message) : std::runtime_error(message) {}
};

// What kind of trouble a file operation ran into; the values are the
// run-time error codes that the failure texts stand for.
enum class FileErrorCode {
    FileNotFound = 2,      // "File not found"
    PathNotFound = 3,      // "Invalid filename"
    TooManyOpenFiles = 4,  // "Too many open files"
    AccessDenied = 5,      // "Access denied"
    DiskFull = 101,        // "Disk Full"
};

// A file operation of the results-file writer failed for a reason the user
// can act on.
class FileError : public Exception {
public:
    FileError(FileErrorCode code, const std::string& message) : Exception(message), code_(code) {}
    FileErrorCode code() const noexcept { return code_; }

private:
    FileErrorCode code_;
};

// A file to read that could not be opened or read. what() is the failure
// box's text for it, as a FileError's ("Access denied", "File not found");
// the command line words it its own way, from the file's name as the user
// sees it and the system's error.
class FileReadError : public Exception {
public:
    FileReadError(const std::string& message, std::string shownName, std::error_code error)
        : Exception(message), shownName_(std::move(shownName)), error_(error)
    {}
    const std::string& ShownName() const noexcept { return shownName_; }
    std::error_code Error() const noexcept { return error_; }

private:
    std::string shownName_;
    std::error_code error_;
};

// Memory is exhausted.
class OutOfMemoryError : public Exception {
public:
    OutOfMemoryError() : Exception("Out of memory") {}
};

// A cell of the results table outside its columns and rows.
class CellRangeError : public Exception {
public:
    using Exception::Exception;
};

}  // namespace lexitally
