// lexitally-rank: ranks the words of files by frequency, exactly as the
// desktop program's "Rank!" does, and writes what its "Save" would write.

#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Collator.h"
#include "CommandLine.h"
#include "DirectOutput.h"
#include "Exception.h"
#include "FileAccessError.h"
#include "FileFailure.h"
#include "HeapForText.h"
#include "InterruptCleanup.h"
#include "JoinedInput.h"
#include "PiecewiseRanking.h"
#include "PiecewiseWordCount.h"
#include "ProductTitle.h"
#include "ResultsTable.h"
#include "ResultsWriter.h"
#include "ShellQuoting.h"
#include "StandardStreams.h"
#include "StopWords.h"
#include "TextDecoder.h"
#include "TextDecoding.h"
#include "UsageError.h"
#include "detail/FileReplacement.h"
#ifdef _WIN32
#include "detail/WideNames.h"
#endif

namespace {

using namespace lexitally;
using namespace lexitally::cli;
using lexitally::detail::StandardOutput;
using lexitally::detail::WriteAll;

constexpr int ExitFailure = 1;
constexpr int ExitUsage = 2;

constexpr std::string_view ProgramName = "lexitally-rank";
constexpr std::string_view StandardOutputName = "standard output";
// What a word takes of a text with its delimiters, on average, to size the
// frequency table before the text is read; it grows if need be.
constexpr std::size_t BytesPerWord = 6;
// A list of words to leave out is short by nature; a larger file is some
// other file named by mistake (or an endless one, /dev/zero), which would
// otherwise be read for as long as memory lasts.
constexpr std::size_t MaxStopWordBytes = 64 * 1024 * 1024;
// Longer locale and encoding names are shown cut short: a name that long is
// no locale, and all of it would bury the message.
constexpr std::size_t ShownValueBytes = 64;
constexpr std::string_view DetectEncoding = "auto";

// What differs between the systems: which targets are streams, where the
// user's locale and code page come from.
#ifdef _WIN32
#define LEXITALLY_HELP_IN_PLACE                                                                                        \
    "                       the console (CON), NUL or a named pipe is written\n"                                       \
    "                       in place, and FILE - is standard output\n"
#define LEXITALLY_HELP_DEFAULT_LOCALE                                                                                  \
    "                       e.g. de_DE (default: the regional format of the\n"                                         \
    "                       Windows settings);\n"
#define LEXITALLY_HELP_FALLBACK_ENCODING                                                                               \
    "                       ICU detects in its first 64 KiB (the ANSI code\n"                                          \
    "                       page of the regional format if none); standard\n"                                          \
    "                       error names the choice\n"
#else
#define LEXITALLY_HELP_IN_PLACE                                                                                        \
    "                       a terminal, FIFO or character device is written\n"                                         \
    "                       in place, and FILE - is standard output\n"
#define LEXITALLY_HELP_DEFAULT_LOCALE "                       e.g. de_DE (default: LC_ALL, LC_COLLATE or LANG);\n"
#define LEXITALLY_HELP_FALLBACK_ENCODING                                                                               \
    "                       ICU detects in its first 64 KiB (windows-1252 if\n"                                        \
    "                       none); standard error names the choice\n"
#endif

constexpr std::string_view HelpText =
    "Usage: lexitally-rank [OPTION]... [FILE]...\n"
    "Rank the words of the FILEs by frequency, as Lexitally's \"Rank!\" does, and\n"
    "write the results as its \"Save\" does: a header line, then one line per word\n"
    "with its frequency and rank, most frequent first; two TABs between the\n"
    "columns, CR LF after every line. Equal frequencies do not share a rank.\n"
    "\n"
    "The FILEs are read one after another, as if pasted one after another with a\n"
    "line break between them. With no FILE, or when FILE is -, read standard\n"
    "input. A FILE that starts with a UTF-16 or UTF-32 byte-order mark is decoded\n"
    "as such; else it is read as UTF-8, and bytes that are not UTF-8 are ranked\n"
    "as they are (a line on standard error names the FILE).\n"
    "\n"
    "  -o, --output=FILE  write the results to FILE instead of standard output;\n"
    "                       FILE is replaced only once all of it is written;\n" LEXITALLY_HELP_IN_PLACE
    "      --locale=NAME  match and order words by the collation of locale NAME,\n" LEXITALLY_HELP_DEFAULT_LOCALE
    "                       a NAME that ICU does not know, or with keywords\n"
    "                       (@colNumeric=yes, -u-kn), is a usage error\n"
    "      --words        print \"words: \" and the word count to standard error\n"
    "      --format=FORMAT  write the results as FORMAT:\n"
    "                       grid  what \"Save\" writes (the default)\n"
    "                       tsv   header word, frequency, rank; one TAB between\n"
    "                             cells, LF line ends\n"
    "                       csv   the same, RFC 4180: commas, CR LF line ends,\n"
    "                             cells quoted where needed\n"
    "                       json  an array of {\"word\",\"frequency\",\"rank\"}\n"
    "                             objects, one per line; bytes that are not\n"
    "                             UTF-8 become U+FFFD\n"
    "                       With no word, all but grid write their header only.\n"
    "      --top=N        only the words ranked 1 to N (N at least 1)\n"
    "      --stop-words=FILE  leave out the words listed in FILE (UTF-8; words\n"
    "                       separated as in a text, \"#\" starts a comment to\n"
    "                       the end of the line), matched as words are: case\n"
    "                       ignored, accents kept; the words left are ranked\n"
    "                       1, 2, 3, ...; --words still counts the whole text;\n"
    "                       FILE may hold up to 64 MiB\n"
    "      --encoding=NAME  read the FILEs in encoding NAME, any name ICU knows\n"
    "                       (windows-1252, latin1, koi8-r, shift_jis, UTF-16LE,\n"
    "                       ...); a byte-order mark still wins. Bytes NAME\n"
    "                       cannot decode become U+FFFD, counted on standard\n"
    "                       error. An unknown NAME is a usage error\n"
    "      --encoding=auto  per FILE: a byte-order mark, else UTF-8 if its\n"
    "                       start is UTF-8 without NUL bytes, else the encoding\n" LEXITALLY_HELP_FALLBACK_ENCODING
    "      --word-rule=RULE  what makes a word:\n"
    "                       classic  a run of characters between spaces, TABs,\n"
    "                                line breaks and ASCII punctuation but \"!\", as\n"
    "                                \"Rank!\" takes them (the default)\n"
    "                       unicode  a word by the Unicode word rules for the\n"
    "                                locale (UAX #29, with dictionaries for\n"
    "                                Chinese, Japanese, Thai, ...): \"don't\" is\n"
    "                                one word, \"e-mail\" two; punctuation,\n"
    "                                symbols and emoji are no words\n"
    "      --ngrams=N     rank runs of N consecutive words (1 to 9), joined by\n"
    "                       one space; a run does not go from one FILE into the\n"
    "                       next, and one with a stop word in it is left out\n"
    "                       (1, the default: words)\n"
    "      --min-count=N  leave out the words that occur fewer than N times\n"
    "  -h, --help         display this help and exit\n"
    "      --version      output version information and exit\n"
    "\n"
    "Messages quote file names as the shell does ('a'$'\\n''b'), control\n"
    "characters escaped.\n"
    "\n"
    "Exit status: 0 on success, 1 if a file cannot be read or written,\n"
    "2 for a usage error.\n";

void PrintError(std::string_view message) { std::cerr << ProgramName << ": " << message << '\n'; }

// A locale or encoding name, quoted, and cut short when long: 'aaa...aaa'... (200 bytes).
std::string ShownValue(std::string_view name)
{
    if (name.size() <= ShownValueBytes)
        return Quoted(name);
    std::size_t cut = ShownValueBytes;
    while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80)
        --cut;  // not inside a character
    return Quoted(name.substr(0, cut)) + "... (" + std::to_string(name.size()) + " bytes)";
}

std::string Bytes(std::uint64_t count) { return std::to_string(count) + (count == 1 ? " byte" : " bytes"); }

// What the user should know of how a file was read: the encoding chosen for
// it, when it was detected, and any bytes that were not text in it.
void ReportDecoding(const std::string& shownName, const TextDecoding& decoding)
{
    if (decoding.Detected())
        PrintError(shownName + ": read as " + decoding.Encoding() +
                   (decoding.FellBack() ? " (the encoding could not be detected)" : ""));
    const std::uint64_t undecodable = decoding.UndecodableBytes();
    if (undecodable == 0)
        return;
    if (decoding.KeepsBytes())
        PrintError(shownName + ": " + Bytes(undecodable) + " not valid UTF-8, ranked as bytes; try --encoding=auto");
    else
        PrintError(shownName + ": " + Bytes(undecodable) + " not valid in " + decoding.Encoding() + ", read as U+FFFD");
}

int UsageFailure(std::string_view message)
{
    PrintError(message);
    std::cerr << "Try '" << ProgramName << " --help' for more information.\n";
    return ExitUsage;
}

// Standard output fails like any results file: every short write is "Disk
// Full". A closed one is told apart first, since no disk is involved.
void WriteToStandardOutput(std::string_view bytes)
{
    CheckStandardOutputOpen(std::string(StandardOutputName));
    WriteAll(StandardOutput(), bytes);
}

void WriteResults(const ResultsTable& table, const std::optional<std::string>& output, ResultsFormat format)
{
    try {
        if (output) {
            const DirectOutput direct(*output);
            if (direct.IsStream()) {
                ResultsWriter(direct.Handle(), format).Write(table);
                return;
            }
            CatchInterruptions();
            SaveResults(table, *output, format, RemoveOnInterruption);
        } else {
            CheckStandardOutputOpen(std::string(StandardOutputName));
            ResultsWriter(StandardOutput(), format).Write(table);
        }
    } catch (const Exception& failure) {
        throw FileAccessError(output ? QuotedName(*output) : std::string(StandardOutputName), failure.what());
    }
}

// The collation that decides which words are one: the one asked for, or the
// user's.
std::unique_ptr<Collator> ChooseCollator(const std::optional<std::string>& locale)
{
    if (!locale) {
        std::optional<Collator::LocaleSetting> unusable;
        std::unique_ptr<Collator> collator = Collator::ForUserLocale(&unusable);
        if (unusable)
            PrintError(unusable->source + ": cannot use locale " + ShownValue(unusable->value) +
                       "; using the root collation");
        return collator;
    }
    // Such settings could change what counts as one word (numbers by value,
    // punctuation ignored) or even the strength, which stays that of the
    // window: case ignored, accents kept.
    if (Collator::HasKeywords(*locale))
        throw UsageError("invalid argument " + ShownValue(*locale) +
                         " for '--locale': keywords (@key=value) and extensions (-u-, -x-) are not taken");
    // ICU would quietly rank by the root collation instead.
    if (!Collator::IsKnownLocale(*locale))
        throw UsageError("unknown locale " + ShownValue(*locale));
    return std::make_unique<Collator>(*locale);
}

TextDecoding::Rule ChooseDecoding(const std::optional<std::string>& encoding)
{
    if (encoding == DetectEncoding)
        return TextDecoding::Rule::Detect();
    if (!encoding)
        return {};
    if (!TextDecoder::IsKnownEncoding(*encoding))
        throw UsageError("unknown encoding " + ShownValue(*encoding));
    return {TextDecoding::Rule::Kind::Named, *encoding};
}

// The list `name` into `stopWords`, the texts being `texts`.
void ReadStopWords(const std::string& name, const std::vector<std::string>& texts, StopWords& stopWords)
{
    if (JoinedInput::ReadsStandardInput(name) && std::ranges::any_of(texts, &JoinedInput::ReadsStandardInput))
        throw UsageError("'--stop-words' and the text cannot both come from standard input");
    const auto tooLarge = [&] {
        return FileAccessError(JoinedInput::ShownName(name), ListTooLargeText(MaxStopWordBytes));
    };
    if (JoinedInput::ExpectedSize({name}) > MaxStopWordBytes)
        throw tooLarge();
    std::size_t listedBytes = 0;
    JoinedInput().Read({name}, [&](std::string_view piece) {
        listedBytes += piece.size();
        if (listedBytes > MaxStopWordBytes)
            throw tooLarge();
        stopWords.AddPiece(piece);
    });
    stopWords.EndPieces();
}

int Rank(const CommandLine& line)
{
    const std::unique_ptr<Collator> chosen = ChooseCollator(line.locale);
    const Collator& collator = *chosen;
    const TextDecoding::Rule rule = ChooseDecoding(line.encoding);
    const std::vector<std::string> names = line.inputs.empty() ? std::vector<std::string>{"-"} : line.inputs;
    StopWords stopWords(collator, line.wordRule);
    if (line.stopWords)
        ReadStopWords(*line.stopWords, names, stopWords);
    ResultsSelection selection{.stopWords = &stopWords, .minCount = line.minCount, .phrases = line.phraseLength > 1};
    if (line.top)
        selection.top = *line.top;

    const std::size_t expectedBytes = JoinedInput::ExpectedSize(names);
    PrepareHeapForText(expectedBytes, static_cast<std::size_t>(line.phraseLength));
    // The text is ranked as it is read, so it is never held whole: a run
    // over the same text in the window, which nobody cancels or edits.
    PiecewiseRanking ranking(collator, static_cast<std::int64_t>(expectedBytes / BytesPerWord), line.wordRule,
                             static_cast<std::size_t>(line.phraseLength));
    std::optional<PiecewiseWordCount> words;
    if (line.printWords)
        words.emplace();
    {
        JoinedInput input(rule, ReportDecoding);  // its block goes before the ranking needs room
        const auto take = [&](std::string_view piece) {
            ranking.Add(piece);
            if (words)
                words->Add(piece);
        };
        input.Read(names, take, [&] { ranking.EndOfFile(); });
    }
    // As a fresh window's, which an empty text leaves as it is; the other
    // formats then have no word to write.
    ResultsTable table;
    if (!ranking.Finish(table, selection) && line.format != ResultsFormat::Plain)
        table.SetRowCount(1);

    WriteResults(table, line.output, line.format);
    if (words)
        std::cerr << "words: " << words->Count() << '\n';
    return EXIT_SUCCESS;
}

int Run(const std::vector<std::string>& arguments)
{
    PrepareStandardStreams();
    CommandLine line;
    try {
        line = CommandLine::Parse(arguments);
    } catch (const UsageError& error) {
        return UsageFailure(error.what());
    }

    try {
        switch (line.action) {
        case CommandLine::Action::Help:
            WriteToStandardOutput(HelpText);
            return EXIT_SUCCESS;
        case CommandLine::Action::Version:
            WriteToStandardOutput(std::string(ProductTitle) + "\n");
            return EXIT_SUCCESS;
        case CommandLine::Action::Rank:
            return Rank(line);
        }
    } catch (const UsageError& error) {
        return UsageFailure(error.what());
    } catch (const FileAccessError& error) {
        PrintError(error.what());
    } catch (const Exception& failure) {
        if (line.action == CommandLine::Action::Rank)
            PrintError(failure.what());
        else  // help or version to a standard output that refused it
            PrintError(std::string(StandardOutputName) + ": " + failure.what());
    } catch (const std::bad_alloc&) {
        PrintError("Out of memory");
    }
    return ExitFailure;
}

}  // namespace

#ifdef _WIN32
// The arguments as Windows has them, in UTF-16: names and words in any
// language arrive whole, whatever the console's code page.
int wmain(int argc, wchar_t** argv)
{
    std::vector<std::string> arguments;
    for (int i = 1; i < argc; ++i)
        arguments.push_back(lexitally::detail::Utf8Name(argv[i]));
    return Run(arguments);
}
#else
int main(int argc, char** argv) { return Run(std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc)); }
#endif
