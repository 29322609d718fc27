/*
 * Turns the program's arguments into a CommandLine, or throws UsageError at the first one it can't
 * accept. Parse walks the list once from left to right and lends its index to ApplyLongOption and
 * ApplyShortOptions, which move it past any value they consume. Except for -h, both pass what they
 * find to Apply, which converts the value and stores it in the line. A false result travels back
 * up the same path and ends the walk, leaving later arguments unread.
 */
#include "CommandLine.h"

#include <algorithm>
#include <charconv>
#include <iterator>
#include <limits>
#include <string>
#include <string_view>

#include "ShellQuoting.h"
#include "UsageError.h"

namespace lexitally::cli {
namespace {

enum class Option {
    Help,
    Version,
    Words,
    Output,
    Locale,
    Format,
    Top,
    StopWords,
    Encoding,
    WordRule,
    NGrams,
    MinCount
};

struct LongOption {
    std::string_view name;
    Option option;
    // When true, the option claims the next argument whatever it looks like: "--output --words"
    // names a file "--words".
    bool takesValue;
};

// Names are matched whole, so "--out" is unrecognized. A new option needs a row here and a case in
// Apply.
constexpr LongOption LongOptions[] = {
    {"help", Option::Help, false},        {"version", Option::Version, false},
    {"words", Option::Words, false},      {"output", Option::Output, true},
    {"locale", Option::Locale, true},     {"format", Option::Format, true},
    {"top", Option::Top, true},           {"stop-words", Option::StopWords, true},
    {"encoding", Option::Encoding, true}, {"word-rule", Option::WordRule, true},
    {"ngrams", Option::NGrams, true},     {"min-count", Option::MinCount, true},
};

struct FormatName {
    std::string_view name;
    ResultsFormat format;
};

// ParseFormat's error message lists these names by hand, so the two must change together.
constexpr FormatName FormatNames[] = {
    {"grid", ResultsFormat::Plain},
    {"tsv", ResultsFormat::Tsv},
    {"csv", ResultsFormat::Csv},
    {"json", ResultsFormat::Json},
};

// Takes the option without its dashes and adds them. Being noreturn lets the parsers below end on
// a call to it without returning a value.
[[noreturn]] void RejectValue(std::string_view option, std::string_view value, std::string_view reason)
{
    throw UsageError("invalid argument " + Quoted(value) + " for " + Quoted(std::string("--") + std::string(option)) +
                     ": " + std::string(reason));
}

ResultsFormat ParseFormat(std::string_view value)
{
    for (const FormatName& candidate : FormatNames) {
        if (candidate.name == value)
            return candidate.format;
    }
    RejectValue("format", value, "not one of grid, tsv, csv, json");
}

// Decimal digits only, at least 1; a number too large for any ranking
// means every word (--top) or none (--min-count).
std::int64_t ParseCount(std::string_view option, std::string_view value)
{
    // from_chars would stop at the first non-digit and take "12abc" as 12, so the whole value is
    // checked first. This also turns away "", "-1" and "+5".
    if (value.empty() || value.find_first_not_of("0123456789") != std::string_view::npos)
        RejectValue(option, value, "not a positive whole number");
    std::int64_t count = 0;
    // Must come before the check for less than 1: on overflow from_chars leaves count at 0, and
    // "9223372036854775808" would be refused instead of becoming the maximum.
    if (std::from_chars(value.data(), value.data() + value.size(), count).ec == std::errc::result_out_of_range)
        return std::numeric_limits<std::int64_t>::max();
    // Reached by "0" and "000"; "007" passes as 7.
    if (count < 1)
        RejectValue(option, value, "not a positive whole number");
    return count;
}

WordRule ParseWordRule(std::string_view value)
{
    if (value == "classic")
        return WordRule::Classic;
    if (value == "unicode")
        return WordRule::Unicode;
    RejectValue("word-rule", value, "not one of classic, unicode");
}

std::int64_t ParsePhraseLength(std::string_view value)
{
    // Compares a single character, which works only while MaxPhraseLength has one digit: '0' + 9
    // is '9'. Both "10" and "03" fail on their size.
    if (value.size() != 1 || value[0] < '1' || value[0] > '0' + CommandLine::MaxPhraseLength)
        RejectValue("ngrams", value, "not a whole number from 1 to " + std::to_string(CommandLine::MaxPhraseLength));
    return value[0] - '0';
}

// Returns false when the option ends parsing (--help, --version).
bool Apply(CommandLine& line, Option option, std::string value)
{
    switch (option) {
    case Option::Help:
        line.action = CommandLine::Action::Help;
        return false;
    case Option::Version:
        line.action = CommandLine::Action::Version;
        return false;
    case Option::Words:
        line.printWords = true;
        break;
    case Option::Output:
        // Clears a file named earlier, so "-o a -o -" ends at standard output.
        if (value == "-")
            line.output.reset();
        else
            line.output = std::move(value);
        break;
    case Option::Locale:
        line.locale = std::move(value);
        break;
    case Option::Format:
        line.format = ParseFormat(value);
        break;
    case Option::Top:
        line.top = ParseCount("top", value);
        break;
    case Option::StopWords:
        line.stopWords = std::move(value);
        break;
    case Option::Encoding:
        line.encoding = std::move(value);
        break;
    case Option::WordRule:
        line.wordRule = ParseWordRule(value);
        break;
    case Option::NGrams:
        line.phraseLength = ParsePhraseLength(value);
        break;
    case Option::MinCount:
        line.minCount = ParseCount("min-count", value);
        break;
    }
    return true;
}

// "--name", "--name=value" or "--name value" at arguments[i]; moves i past
// a value taken from the next argument. Returns false when nothing after it
// matters (help, version).
bool ApplyLongOption(CommandLine& line, const std::vector<std::string>& arguments, std::size_t& i)
{
    const std::string& argument = arguments[i];
    const std::size_t equals = argument.find('=');
    // For "--top=5" equals is 5, so three characters from index 2 give "top". Only the first '='
    // splits: "--output=a=b" has the value "a=b".
    const std::string name = argument.substr(2, equals == std::string::npos ? std::string::npos : equals - 2);
    const auto found = std::find_if(std::begin(LongOptions), std::end(LongOptions),
                                    [&](const LongOption& candidate) { return candidate.name == name; });
    if (found == std::end(LongOptions))
        throw UsageError("unrecognized option " + Quoted("--" + name));
    std::string value;
    if (equals != std::string::npos) {
        if (!found->takesValue)
            throw UsageError("option " + Quoted("--" + name) + " doesn't allow an argument");
        // May be empty: "--locale=" passes an empty value on and leaves the next argument alone.
        value = argument.substr(equals + 1);
    } else if (found->takesValue) {
        if (i + 1 == arguments.size())
            throw UsageError("option " + Quoted("--" + name) + " requires an argument");
        // Leaves i on the value, and the loop in Parse then steps over it.
        value = arguments[++i];
    }
    return Apply(line, found->option, std::move(value));
}

// A cluster of short options such as "-h" or "-oFILE" at arguments[i]; moves
// i past a value taken from the next argument. Returns false after -h.
bool ApplyShortOptions(CommandLine& line, const std::vector<std::string>& arguments, std::size_t& i)
{
    const std::string& argument = arguments[i];
    for (std::size_t k = 1; k < argument.size(); ++k) {
        const char letter = argument[k];
        if (letter == 'h') {
            line.action = CommandLine::Action::Help;
            return false;
        }
        if (letter != 'o')
            throw UsageError("invalid option -- " + Quoted(std::string(1, letter)));
        // Whatever follows 'o' is its value, even letters that are options themselves: "-oh"
        // writes to a file "h", while "-ho" asks for help.
        if (k + 1 < argument.size()) {
            Apply(line, Option::Output, argument.substr(k + 1));
        } else {
            if (i + 1 == arguments.size())
                throw UsageError("option requires an argument -- 'o'");
            Apply(line, Option::Output, arguments[++i]);
        }
        // The value used up the rest of the cluster, so no letters remain to be read.
        break;
    }
    return true;
}

}  // namespace

CommandLine CommandLine::Parse(const std::vector<std::string>& arguments)
{
    CommandLine line;
    bool optionsEnded = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        // The size test sends "" and "-" to the inputs and keeps argument[0] from being read on an
        // empty string.
        if (optionsEnded || argument.size() < 2 || argument[0] != '-') {
            line.inputs.push_back(argument);
        } else if (argument == "--") {
            // Tested ahead of the long options, where "--" would be an option with an empty name
            // and be rejected.
            optionsEnded = true;
        } else if (argument.starts_with("--") ? !ApplyLongOption(line, arguments, i)
                                              : !ApplyShortOptions(line, arguments, i)) {
            // Fields set so far are kept. "--help --bogus" therefore succeeds, while "--bogus
            // --help" throws before the help is seen.
            return line;
        }
    }
    return line;
}

}  // namespace lexitally::cli
