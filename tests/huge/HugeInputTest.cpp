// Huge and hostile texts, ranked in this process and by lexitally-rank in a
// child: none may crash, and each result must be right. Right means, for the
// whole text: the header row, ranks 1..N in row order, counts falling, equal
// counts in falling collation order of their "word=count" items, the counts
// adding up to the number of words and, where the text is made so that it is
// known, the number of distinct words and each word's count; and on a sample
// of the text, the step-by-step reference exactly. lexitally-rank must write
// exactly the lines of that table.
//
// The time and the peak memory of both are printed and recorded as test
// properties: the engine's growth of resident memory over the text it was
// given, and the whole child's peak.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "CaseNames.h"
#include "Collator.h"
#include "FakeWindow.h"
#include "RankingRun.h"
#include "SlowRankingRun.h"
#include "SlowWordExtraction.h"
#include "TableRows.h"
#include "TestFiles.h"

extern char** environ;

namespace lexitally {
namespace {

namespace fs = std::filesystem;
using fakes::FakeWindow;
using Clock = std::chrono::steady_clock;

constexpr std::size_t MB = 1'000'000;

const Collator& English()
{
    static const Collator collator("en_US");
    return collator;
}

// What a text is made to hold, where it is known: the distinct words and
// each one's count, keyed by the word in lower case (ASCII letters only
// differ in case among the spellings of one word).
struct Known {
    std::optional<std::size_t> distinct;
    std::unordered_map<std::string, std::int64_t> counts;
};

struct HugeCase {
    const char* name;
    std::function<std::string(Known&)> make;
    // When set: lexitally-rank may hold the text's longest word at most this
    // many times over, beyond what it takes for the same text with that word
    // cut to one letter and padded with spaces.
    double wordCopies = 0;
};

void PrintTo(const HugeCase& c, std::ostream* out) { *out << c.name; }

std::string Lower(std::string word)
{
    for (char& c : word)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return word;
}

// Words of a few letters, some with an accented letter, drawn with a steep
// skew as in real texts, in random letter case, between spaces, line breaks
// and punctuation.
std::string ProseText(std::size_t size, Known& known)
{
    std::mt19937_64 random(7);
    std::vector<std::string> vocabulary;
    std::unordered_map<std::string, bool> seen;
    while (vocabulary.size() < 60000) {
        std::string word;
        const std::size_t length = 1 + random() % 10;
        for (std::size_t i = 0; i < length; ++i)
            word += static_cast<char>('a' + random() % 26);
        if (random() % 10 == 0)
            word += "\xC3\xA9";  // é: a word of its own, accents count
        if (!seen.emplace(word, true).second)
            continue;
        vocabulary.push_back(word);
    }
    const char* const gaps[] = {" ", " ", " ", " ", "\r\n", ", ", ". ", " (", ") ", "-", "\t"};
    std::string text;
    text.reserve(size + 64);
    std::uniform_real_distribution<double> unit(0, 1);
    while (text.size() < size) {
        const double u = unit(random);
        const std::string& word = vocabulary[static_cast<std::size_t>(u * u * u * vocabulary.size())];
        const std::size_t at = text.size();
        text += word;
        if (random() % 8 == 0)
            text[at] = static_cast<char>(text[at] - 'a' + 'A');
        ++known.counts[word];
        text += gaps[random() % std::size(gaps)];
    }
    known.distinct = known.counts.size();
    return text;
}

std::string DistinctWords(std::size_t count, Known& known)
{
    std::string text;
    for (std::size_t n = 0; n < count; ++n) {
        std::string word;
        for (std::size_t v = n;; v /= 26) {
            word += static_cast<char>('a' + v % 26);
            if (v < 26)
                break;
        }
        text += word;
        text += n % 16 == 15 ? "\r\n" : " ";
        known.counts[word] = 1;
    }
    known.distinct = count;
    return text;
}

std::string LinesOfOneLetter(std::size_t lines, Known& known)
{
    std::mt19937 random(3);
    std::string text;
    text.reserve(lines * 3);
    for (std::size_t i = 0; i < lines; ++i) {
        const int letter = static_cast<int>(random() % 52);
        const char c = static_cast<char>(letter < 26 ? 'a' + letter : 'A' + letter - 26);
        text += c;
        ++known.counts[Lower(std::string(1, c))];
        if (i + 1 < lines)
            text += "\r\n";
    }
    known.distinct = known.counts.size();
    return text;
}

// A word of `length` letters, in both cases, and what follows it.
std::string LongWordOfLetters(std::size_t length, const std::string& rest, Known& known)
{
    std::string text(length, 'a');
    for (std::size_t i = 0; i < length; ++i)
        text[i] = static_cast<char>((i % 7 == 0 ? 'A' : 'a') + i % 26);
    known.counts[Lower(text)] = 1;
    text += rest;
    for (std::size_t at = length; at < text.size(); ++at)
        if (!reference::SlowIsDelimiter(static_cast<unsigned char>(text[at])))
            ++known.counts[Lower(std::string(1, text[at]))];
    known.distinct = known.counts.size();
    return text;
}

// `head`, short words each followed by a space, then one long word of
// `unit` repeated to `length` bytes.
std::string LongWordAfter(const std::string& head, const std::string& unit, std::size_t length, Known& known)
{
    std::string text = head;
    text.reserve(head.size() + length);
    while (text.size() < head.size() + length)
        text += unit;
    for (std::size_t from = 0, space = head.find(' '); space != std::string::npos;
         from = space + 1, space = head.find(' ', from))
        ++known.counts[Lower(head.substr(from, space - from))];
    known.counts[Lower(text.substr(head.size()))] = 1;
    known.distinct = known.counts.size();
    return text;
}

const HugeCase Cases[] = {
    {"a 100 MB text", [](Known& k) { return ProseText(100 * MB, k); }},
    {"a single 10 MB word",
     [](Known& k) {
         std::string word(10 * MB, 'x');
         for (std::size_t i = 0; i < word.size(); i += 997)
             word[i] = static_cast<char>(0x80 + i % 128);  // bytes of no valid UTF-8
         k.distinct = 1;
         return word;
     }},
    {"a single 128 MB word of letters", [](Known& k) { return LongWordOfLetters(128 * MB, "", k); }, 2},
    {"a 128 MB word among short ones", [](Known& k) { return LongWordOfLetters(128 * MB, " a b A c\r\nB a", k); }, 2},
    // Long words that are not ASCII, or not UTF-8, among short ones.
    {"a 128 MB ASCII word after a non-ASCII one",
     [](Known& k) { return LongWordAfter("a \u00e9 b ", "a", 128 * MB, k); }, 2},
    {"a 128 MB word of e-acute after ASCII ones",
     [](Known& k) { return LongWordAfter("a b c ", "\u00e9", 128 * MB, k); }, 2},
    {"a 128 MB word of byte FF", [](Known& k) { return LongWordAfter("a \u00e9 b ", "\xFF", 128 * MB, k); }, 2},
    {"a 128 MB word of e-acute", [](Known& k) { return LongWordAfter("a \u00e9 b ", "\u00e9", 128 * MB, k); }, 2},
    {"1 million distinct words", [](Known& k) { return DistinctWords(1'000'000, k); }},
    {"5 million lines of one letter", [](Known& k) { return LinesOfOneLetter(5'000'000, k); }},
    {"all bytes 0-255",
     [](Known&) {
         std::string text;
         for (int round = 0; round < 4096; ++round)
             for (int b = 0; b < 256; ++b)
                 text += static_cast<char>(round % 2 == 0 ? b : 255 - b);
         return text;
     }},
    {"only CR LF",
     [](Known& k) {
         k.distinct = 0;
         std::string text;
         for (int i = 0; i < 1'000'000; ++i)
             text += "\r\n";
         return text;
     }},
};

long ResidentKiB(const char* field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(field, 0) == 0)
            return std::stol(line.substr(std::string(field).size()));
    return -1;
}

// Lets the next reading of the peak start from the memory in use now.
void ResetPeakMemory() { std::ofstream("/proc/self/clear_refs") << "5"; }

std::int64_t Count(const ResultsTable& table, std::int64_t row) { return std::stoll(std::string(table.Cell(1, row))); }

// The invariants of a finished table over the whole text.
void CheckTable(const ResultsTable& table, const std::string& text, const Known& known, bool countsKnown)
{
    ASSERT_GE(table.RowCount(), 1);
    EXPECT_EQ(checks::RowOf(table, 0), (checks::Row{"Word", "Frequency", "Rank"}));
    const std::int64_t n = table.RowCount() - 1;
    if (known.distinct) {
        EXPECT_EQ(n, static_cast<std::int64_t>(*known.distinct));
    }

    // Words by the rule, counted by hand.
    std::int64_t words = 0;
    bool inWord = false;
    for (const char c : text) {
        const bool delimiter = reference::SlowIsDelimiter(static_cast<unsigned char>(c));
        words += !delimiter && !inWord;
        inWord = !delimiter;
    }
    std::int64_t sum = 0;
    int misplaced = 0;
    for (std::int64_t r = 1; r <= n; ++r) {
        const std::int64_t count = Count(table, r);
        sum += count;
        if (table.Cell(2, r) != std::to_string(r) && misplaced++ < 5)
            ADD_FAILURE() << "row " << r << " has rank " << table.Cell(2, r);
        if (r > 1) {
            const std::int64_t above = Count(table, r - 1);
            if (above < count && misplaced++ < 5)
                ADD_FAILURE() << "count rises at row " << r;
            if (above == count && misplaced < 5 &&
                English().Compare(std::string(table.Cell(0, r - 1)) + "=" + std::string(table.Cell(1, r - 1)),
                                  std::string(table.Cell(0, r)) + "=" + std::string(table.Cell(1, r))) <= 0) {
                ++misplaced;
                ADD_FAILURE() << "tie out of order at row " << r;
            }
        }
        if (countsKnown) {
            const auto it = known.counts.find(Lower(std::string(table.Cell(0, r))));
            if ((it == known.counts.end() || it->second != count) && misplaced++ < 5)
                ADD_FAILURE() << "row " << r << " \"" << table.Cell(0, r) << "\" counts " << count << ", made "
                              << (it == known.counts.end() ? -1 : it->second);
        }
    }
    EXPECT_EQ(sum, words);
}

std::string FileLines(const ResultsTable& table)
{
    std::string lines;
    for (std::int64_t r = 0; r < table.RowCount(); ++r) {
        lines.append(table.Cell(0, r)).append("\t\t").append(table.Cell(1, r)).append("\t\t");
        lines.append(table.Cell(2, r)).append("\r\n");
    }
    return lines;
}

std::string ReadFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct ChildRun {
    int status = -1;
    double seconds = 0;
    long peakKiB = 0;
};

// lexitally-rank on `input`, its results in `output`; started through
// peak_memory, so that its peak is its own and not this process's.
ChildRun RankInChild(const fs::path& input, const fs::path& output)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const fs::path peakFile = output.parent_path() / "peak.txt";
    std::string measure = LEXITALLY_PEAK_MEMORY_PATH;
    std::string peak = peakFile.string();
    std::string program = LEXITALLY_RANK_PATH;
    std::string locale = "--locale=en_US";
    std::string file = input.string();
    char* argv[] = {measure.data(), peak.data(), program.data(), locale.data(), file.data(), nullptr};
    const auto start = Clock::now();
    pid_t pid = -1;
    ChildRun run;
    if (posix_spawn(&pid, measure.c_str(), &actions, nullptr, argv, environ) == 0) {
        int status = 0;
        waitpid(pid, &status, 0);
        run.status = status;
        std::ifstream(peakFile) >> run.peakKiB;
    }
    run.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    posix_spawn_file_actions_destroy(&actions);
    return run;
}

class HugeInput : public ::testing::TestWithParam<HugeCase> {
protected:
    void SetUp() override
    {
        dir_ = testfiles::NewTempFolder("lexitally-huge");
        ASSERT_FALSE(dir_.empty());
    }
    void TearDown() override { fs::remove_all(dir_); }

    fs::path dir_;
};

TEST_P(HugeInput, RanksRightWithoutCrashing)
{
    const HugeCase& c = GetParam();
    Known known;
    std::string text = c.make(known);
    const bool countsKnown = !known.counts.empty();
    const double textMB = static_cast<double>(text.size()) / MB;

    // A sample against the reference: the text up to its first delimiter
    // after 3000 bytes.
    {
        std::size_t cut = std::min<std::size_t>(3000, text.size());
        while (cut < text.size() && !reference::SlowIsDelimiter(static_cast<unsigned char>(text[cut])))
            ++cut;
        if (cut <= 200'000) {
            FakeWindow fast;
            FakeWindow slow;
            fast.text = slow.text = text.substr(0, cut);
            RankingRun(fast, English()).Run();
            reference::SlowRankingRun(slow, English()).Run();
            ASSERT_EQ(fast.table.RowCount(), slow.table.RowCount());
            for (std::int64_t r = 0; r < slow.table.RowCount(); ++r)
                ASSERT_EQ(checks::RowOf(fast.table, r), checks::RowOf(slow.table, r)) << "sample row " << r;
            EXPECT_EQ(fast.caption, slow.caption);
        }
    }

    const fs::path input = dir_ / "text.txt";
    std::ofstream(input, std::ios::binary) << text;

    // The whole text in this process, as the window runs it.
    FakeWindow window;
    window.text = std::move(text);
    const long before = ResidentKiB("VmRSS:");
    ResetPeakMemory();
    const auto start = Clock::now();
    {
        RankingRun run(window, English());
        run.SetEventInterval(std::chrono::milliseconds(10));
        run.Run();
    }
    const double engineSeconds = std::chrono::duration<double>(Clock::now() - start).count();
    const long engineGrowthKiB = ResidentKiB("VmHWM:") - before;
    CheckTable(window.table, window.text, known, countsKnown);
    EXPECT_EQ(window.caption, "words: " + std::to_string(reference::SlowCountWords(window.text)));

    // The same text through lexitally-rank.
    const fs::path output = dir_ / "ranked.txt";
    const ChildRun child = RankInChild(input, output);
    ASSERT_TRUE(WIFEXITED(child.status)) << "lexitally-rank died, status " << child.status;
    EXPECT_EQ(WEXITSTATUS(child.status), 0);
    EXPECT_TRUE(ReadFile(output) == FileLines(window.table)) << "lexitally-rank wrote other lines";

    if (c.wordCopies > 0) {
        // The memory every run over a text of that length takes (the
        // program, ICU, tables sized by the length), and the other words'.
        const std::string& ranked = window.text;
        std::size_t wordStart = 0;
        std::size_t wordLength = 0;
        for (std::size_t at = 0; at < ranked.size();) {
            std::size_t end = at;
            while (end < ranked.size() && !reference::SlowIsDelimiter(static_cast<unsigned char>(ranked[end])))
                ++end;
            if (end - at > wordLength) {
                wordStart = at;
                wordLength = end - at;
            }
            at = end + 1;
        }
        const fs::path shortWord = dir_ / "short-word.txt";
        std::ofstream(shortWord, std::ios::binary)
            << std::string_view(ranked).substr(0, wordStart) << 'x' << std::string(wordLength - 1, ' ')
            << std::string_view(ranked).substr(wordStart + wordLength);
        const ChildRun base = RankInChild(shortWord, dir_ / "short-word-ranked.txt");
        ASSERT_EQ(base.status, 0);
        // Plus two huge pages: the heap's pages round either run up by as much.
        constexpr double RoundingKiB = 2 * 2048;
        const double allowedKiB = base.peakKiB + c.wordCopies * static_cast<double>(wordLength) / 1024 + RoundingKiB;
        EXPECT_LE(child.peakKiB, allowedKiB)
            << "lexitally-rank peaked at " << child.peakKiB << " KiB; with the long word cut to one letter at "
            << base.peakKiB << " KiB";
        std::printf("%-32s the long word cut to one letter: peak %7.1f MB\n", c.name, base.peakKiB / 1024.0);
    }

    std::printf(
        "%-32s text %8.1f MB | engine %6.2f s, +%7.1f MB (%.2fx text) | lexitally-rank %6.2f s, "
        "peak %7.1f MB (%.2fx text) | %lld rows\n",
        c.name, textMB, engineSeconds, engineGrowthKiB / 1024.0, engineGrowthKiB * 1024.0 / (textMB * MB),
        child.seconds, child.peakKiB / 1024.0, child.peakKiB * 1024.0 / (textMB * MB),
        static_cast<long long>(window.table.RowCount() - 1));
    RecordProperty("text_bytes", std::to_string(window.text.size()));
    RecordProperty("engine_growth_kib", std::to_string(engineGrowthKiB));
    RecordProperty("cli_peak_kib", std::to_string(child.peakKiB));
}

INSTANTIATE_TEST_SUITE_P(Texts, HugeInput, ::testing::ValuesIn(Cases), testnames::ByCaseName());

}  // namespace
}  // namespace lexitally
