#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "ResultsFormat.h"
#include "WordRule.h"

namespace lexitally::cli {

// What the user asked for: lexitally-rank [OPTIONS] [FILE...].
//
// Options and file names may come in any order; "--" ends the options, and
// "-" names standard input. Long options take their value as "--name VALUE"
// or "--name=VALUE", "-o" as "-o FILE" or "-oFILE". A repeated option keeps
// its last value. --help and --version win as soon as they are met.
class CommandLine {
public:
    enum class Action { Rank, Help, Version };

    // `arguments` excludes the program name. Throws UsageError.
    static CommandLine Parse(const std::vector<std::string>& arguments);

    Action action = Action::Rank;
    std::vector<std::string> inputs;    // empty: standard input
    std::optional<std::string> output;  // none: standard output (also for "-o -")
    std::optional<std::string> locale;  // none: the user's collation locale
    bool printWords = false;
    ResultsFormat format = ResultsFormat::Plain;
    std::optional<std::int64_t> top;       // none: every word; else at least 1
    std::optional<std::string> stopWords;  // the file that lists them
    std::optional<std::string> encoding;   // none: UTF-8 bytes; else a name or "auto"
    WordRule wordRule = WordRule::Classic;
    std::int64_t phraseLength = 1;  // --ngrams: 1 to MaxPhraseLength
    std::int64_t minCount = 1;

    static constexpr std::int64_t MaxPhraseLength = 9;
};

}  // namespace lexitally::cli
