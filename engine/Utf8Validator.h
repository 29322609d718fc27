#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

namespace lexitally {

// Checks UTF-8 as it streams past, piece by piece: a character cut by a
// piece's end is judged once the next piece brings the rest. Each maximal
// part of a sequence that cannot become a character counts as undecodable,
// as ICU's converters count it.
//
// Two ways to hand the text on: `Keep` passes every piece on unchanged (the
// bytes are ranked as they are, and only counted); `Replace` passes on the
// text with every undecodable sequence turned into U+FFFD.
class Utf8Validator {
public:
    using Take = std::function<void(std::string_view utf8)>;
    enum class Handling { Keep, Replace };

    explicit Utf8Validator(Handling handling) : handling_(handling) {}

    void Add(std::string_view bytes, const Take& take);
    // Ends the text: a character its last bytes leave unfinished is undecodable.
    void Finish(const Take& take);

    std::uint64_t UndecodableBytes() const { return undecodable_; }

    // Whether `bytes` are UTF-8 but for, unless `complete`, a character cut
    // by their end.
    static bool IsValid(std::string_view bytes, bool complete);

private:
    // Add's two steps: the character that the last piece left unfinished,
    // from `p` on (returns where it ends), then the characters up to `end`.
    const unsigned char* CompleteUnfinished(const unsigned char* p, const unsigned char* end, const Take& take);
    void ValidateFrom(const unsigned char* p, const unsigned char* end, const Take& take);
    void Undecodable(std::size_t length, const Take& take);

    Handling handling_;
    // The first bytes of a character that the last piece ended in.
    unsigned char unfinished_[4] = {};
    std::size_t unfinishedLength_ = 0;
    std::uint64_t undecodable_ = 0;
};

}  // namespace lexitally
