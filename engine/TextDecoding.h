#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "TextDecoder.h"
#include "Utf8Validator.h"
#include "detail/UserSettings.h"

namespace lexitally {

// How the bytes of one text become the UTF-8 that is ranked, fed piece by
// piece as the text is read. A byte-order mark always wins: UTF-16 and UTF-32
// (LE or BE) are decoded, and the mark, UTF-8's too, is no part of the text.
// Without a mark the text is read
// - as UTF-8 bytes, kept as they are even where they are not UTF-8 (the
//   bytes that are not are counted);
// - in a named encoding, or
// - in the encoding detected from its first SampleBytes: UTF-8 if they are
//   UTF-8 and hold no NUL, else what ICU's detector finds, else a fallback.
// Outside the first way, bytes that cannot be decoded become U+FFFD and are
// counted.
class TextDecoding {
public:
    using Take = std::function<void(std::string_view utf8)>;

    struct Rule {
        enum class Kind { Utf8Bytes, Named, Detected } kind = Kind::Utf8Bytes;
        // The encoding's name (Named), or the fallback (Detected).
        std::string encoding;

        // The encoding detected, else the code page most legacy texts of
        // the user are in (detail::FallbackEncoding): how lexitally-rank
        // --encoding=auto and the text box read a file, so that both rank
        // the same words of it.
        static Rule Detect() { return {Kind::Detected, detail::FallbackEncoding()}; }
    };

    explicit TextDecoding(Rule rule);

    void Add(std::string_view bytes, const Take& take);
    void Finish(const Take& take);

    // Once the text began (or finished): the encoding the text is read in,
    // as named by the mark, the user or the detector; "UTF-8" for bytes.
    const std::string& Encoding() const { return encoding_; }
    // Whether the rule was to detect the encoding.
    bool Detected() const { return rule_.kind == Rule::Kind::Detected; }
    // Whether the detector could not decide, so that the fallback was taken.
    bool FellBack() const { return fellBack_; }
    // Whether the text's bytes are handed on as they are (UTF-8 bytes, no
    // mark of another encoding).
    bool KeepsBytes() const { return keepsBytes_; }
    // Bytes that became U+FFFD, or, when the bytes are kept, bytes that are
    // not UTF-8.
    std::uint64_t UndecodableBytes() const;

    // What the detector reads, at most.
    static constexpr std::size_t SampleBytes = 64 * 1024;

private:
    void Choose(std::string_view start, bool complete);
    void Pass(std::string_view bytes, const Take& take);

    Rule rule_;
    bool chosen_ = false;
    std::string held_;  // the first bytes, until they decide the encoding
    std::string encoding_;
    bool fellBack_ = false;
    bool keepsBytes_ = false;
    std::optional<Utf8Validator> utf8_;
    std::unique_ptr<TextDecoder> decoder_;
};

}  // namespace lexitally
