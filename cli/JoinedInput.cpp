/*
 * Reads the named inputs in turn through one reused block, decodes each separately and hands the
 * text to `take`, with a line break between inputs. Read opens and closes the files, while
 * ReadFrom runs the same loop over a file or standard input. Any failure to open or read throws
 * FileAccessError under the name shown to the user, by which time `take` may already have received
 * earlier text.
 */
#include "JoinedInput.h"

#include <algorithm>
#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "FileAccessError.h"
#include "FileFailure.h"
#include "ShellQuoting.h"

namespace lexitally::cli {
namespace {

// Between two files, as the text box separates lines.
constexpr std::string_view LineBreak = "\r\n";

constexpr std::string_view StandardInputName = "standard input";

bool IsStandardInput(const std::string& name) { return name == "-"; }

// The bytes a file will give, or 0 when that cannot be known beforehand.
std::size_t ExpectedSizeOf(const std::string& name)
{
    struct stat status = {};
    const int result = IsStandardInput(name) ? fstat(STDIN_FILENO, &status) : stat(name.c_str(), &status);
    if (result != 0 || !S_ISREG(status.st_mode) || status.st_size <= 0)
        return 0;
    // Standard input may have been read partly by whoever started us.
    if (IsStandardInput(name)) {
        // With 100 bytes in the file and 30 already read, 70 remain; a failed seek or an offset at
        // the end gives 0.
        const off_t at = lseek(STDIN_FILENO, 0, SEEK_CUR);
        return at >= 0 && at < status.st_size ? static_cast<std::size_t>(status.st_size - at) : 0;
    }
    return static_cast<std::size_t>(status.st_size);
}

[[noreturn]] void Fail(const std::string& shownName, int error)
{
    throw FileAccessError(shownName, SystemFailureText(error));
}

}  // namespace

std::size_t JoinedInput::ExpectedSize(const std::vector<std::string>& names)
{
    // Three names have two breaks between them, 4 bytes. Inputs of unknown size add 0, so the sum
    // is an estimate in undecoded bytes.
    std::size_t expected = names.empty() ? 0 : (names.size() - 1) * LineBreak.size();
    for (const std::string& name : names)
        expected += ExpectedSizeOf(name);
    return expected;
}

std::string JoinedInput::ShownName(const std::string& name)
{
    return IsStandardInput(name) ? std::string(StandardInputName) : QuotedName(name);
}

bool JoinedInput::ReadsStandardInput(const std::string& name)
{
    if (IsStandardInput(name))
        return true;
    struct stat named = {}, standard = {};
    // Device and inode together identify a file, so a path to the very file redirected to standard
    // input is recognised too.
    return stat(name.c_str(), &named) == 0 && fstat(STDIN_FILENO, &standard) == 0 && named.st_dev == standard.st_dev &&
           named.st_ino == standard.st_ino;
}

void JoinedInput::Read(const std::vector<std::string>& names, const Take& take, const FileEnded& fileEnded)
{
    if (!block_)
        block_ = std::make_unique_for_overwrite<char[]>(BlockSize);
    for (std::size_t i = 0; i < names.size(); ++i) {
        // Three names make `fileEnded` run twice; the last input's end shows only by Read
        // returning.
        if (i > 0) {
            if (fileEnded)
                fileEnded();
            take(LineBreak);
        }
        const std::string& name = names[i];
        const std::string shownName = ShownName(name);
        if (IsStandardInput(name)) {
            ReadFrom(STDIN_FILENO, shownName, take);
            continue;
        }
        const int fd = open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
        if (fd < 0)
            Fail(shownName, errno);
        // `take` may throw as well as the read, and the descriptor must be closed either way.
        try {
            ReadFrom(fd, shownName, take);
        } catch (...) {
            close(fd);
            throw;
        }
        close(fd);
    }
}

void JoinedInput::ReadFrom(int fd, const std::string& shownName, const Take& take)
{
    // A fresh decoder for each input, so no state carries over from the one before.
    TextDecoding decoding(rule_);
    for (;;) {
        const ssize_t got = read(fd, block_.get(), BlockSize);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            Fail(shownName, errno);
        }
        if (got == 0)
            break;
        decoding.Add(std::string_view(block_.get(), static_cast<std::size_t>(got)), take);
    }
    decoding.Finish(take);
    if (report_)
        report_(shownName, decoding);
}

}  // namespace lexitally::cli
