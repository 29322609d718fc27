#include "CommandLine.h"

#include <string_view>

#include "ShellQuoting.h"
#include "UsageError.h"

namespace lexitally::cli {
namespace {

enum class Option { Help, Version, Words, Output, Locale };

struct LongOption {
    std::string_view name;
    Option option;
    bool takesValue;
};

constexpr LongOption LongOptions[] = {
    {"help", Option::Help, false},    {"version", Option::Version, false}, {"words", Option::Words, false},
    {"output", Option::Output, true}, {"locale", Option::Locale, true},
};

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
        line.output = std::move(value);
        break;
    case Option::Locale:
        line.locale = std::move(value);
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
        if (optionsEnded || argument.size() < 2 || argument[0] != '-') {
            line.inputs.push_back(argument);
            continue;
        }
        if (argument == "--") {
            optionsEnded = true;
            continue;
        }

        if (argument.starts_with("--")) {
            const std::size_t equals = argument.find('=');
            const std::string name = argument.substr(2, equals == std::string::npos ? std::string::npos : equals - 2);
            const LongOption* found = nullptr;
            for (const LongOption& candidate : LongOptions) {
                if (candidate.name == name)
                    found = &candidate;
            }
            if (found == nullptr)
                throw UsageError("unrecognized option " + Quoted("--" + name));
            std::string value;
            if (equals != std::string::npos) {
                if (!found->takesValue)
                    throw UsageError("option " + Quoted("--" + name) + " doesn't allow an argument");
                value = argument.substr(equals + 1);
            } else if (found->takesValue) {
                if (i + 1 == arguments.size())
                    throw UsageError("option " + Quoted("--" + name) + " requires an argument");
                value = arguments[++i];
            }
            if (!Apply(line, found->option, std::move(value)))
                return line;
            continue;
        }

        // A cluster of short options such as "-h" or "-oFILE".
        for (std::size_t k = 1; k < argument.size(); ++k) {
            const char letter = argument[k];
            if (letter == 'h') {
                line.action = Action::Help;
                return line;
            }
            if (letter != 'o')
                throw UsageError("invalid option -- " + Quoted(std::string(1, letter)));
            if (k + 1 < argument.size()) {
                Apply(line, Option::Output, argument.substr(k + 1));
            } else {
                if (i + 1 == arguments.size())
                    throw UsageError("option requires an argument -- 'o'");
                Apply(line, Option::Output, arguments[++i]);
            }
            break;
        }
    }
    return line;
}

}  // namespace lexitally::cli
