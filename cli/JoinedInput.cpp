#include "JoinedInput.h"

#include <sys/stat.h>
#include <unistd.h>

#include "Exception.h"
#include "FileAccessError.h"
#include "FileFailure.h"
#include "ShellQuoting.h"

namespace lexitally::cli {
namespace {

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
        const off_t at = lseek(STDIN_FILENO, 0, SEEK_CUR);
        return at >= 0 && at < status.st_size ? static_cast<std::size_t>(status.st_size - at) : 0;
    }
    return static_cast<std::size_t>(status.st_size);
}

}  // namespace

std::size_t JoinedInput::ExpectedSize(const std::vector<std::string>& names)
{
    std::size_t expected = names.empty() ? 0 : (names.size() - 1) * TextFileReader::LineBreak.size();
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
    return stat(name.c_str(), &named) == 0 && fstat(STDIN_FILENO, &standard) == 0 && named.st_dev == standard.st_dev &&
           named.st_ino == standard.st_ino;
}

void JoinedInput::Read(const std::vector<std::string>& names, const Take& take, const FileEnded& fileEnded)
{
    std::vector<TextFileReader::Source> sources;
    sources.reserve(names.size());
    for (const std::string& name : names)
        sources.push_back({.path = name, .shownName = ShownName(name), .standardInput = IsStandardInput(name)});
    const auto fileRead = [&](std::size_t index, const TextDecoding& decoding) {
        if (report_)
            report_(sources[index].shownName, decoding);
        if (fileEnded && index + 1 < sources.size())
            fileEnded();
    };
    try {
        reader_.Read(sources, take, fileRead);
    } catch (const FileReadError& failure) {
        // The system's own words, after the name the user gave.
        throw FileAccessError(failure.ShownName(), SystemFailureText(failure.Error().value()));
    }
}

}  // namespace lexitally::cli
