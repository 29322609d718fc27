/*
 * Joins files into one text by handing their names, as sources, to TextFileReader, which delivers
 * the pieces. The size estimate, the shown name and the reading recognise "-" by the same test. As
 * each file ends, a callback passes on its decoding, and a read failure is rethrown as
 * FileAccessError.
 */
#include "JoinedInput.h"

#include "Exception.h"
#include "FileAccessError.h"
#include "FileFailure.h"
#include "ShellQuoting.h"
#include "detail/ReadableFile.h"

namespace lexitally::cli {
namespace {

constexpr std::string_view StandardInputName = "standard input";

bool IsStandardInput(const std::string& name) { return name == "-"; }

// The bytes a file will give, or 0 when that cannot be known beforehand.
std::size_t ExpectedSizeOf(const std::string& name)
{
    using detail::ReadableFile;
    return static_cast<std::size_t>(IsStandardInput(name) ? ReadableFile::BytesLeftInStandardInput()
                                                          : ReadableFile::BytesLeftAt(name));
}

}  // namespace

std::size_t JoinedInput::ExpectedSize(const std::vector<std::string>& names)
{
    // Three names need two line breaks. Without the test for none, size() - 1 would wrap around to
    // a huge number.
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
    // Finds other names for the same input, such as /dev/stdin, which ExpectedSize() and Read()
    // treat as ordinary paths.
    return detail::ReadableFile::IsStandardInputAt(name);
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
        // Of three files, indexes 0 and 1 pass and the last, 2, does not.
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
