#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

struct UConverter;

namespace lexitally {

// Turns the bytes of a text in a named encoding into UTF-8, piece by piece as
// they are read: a character that a piece's end cuts is decoded whole once
// the next piece brings the rest. Bytes that the encoding cannot decode
// become U+FFFD, one for each undecodable sequence, and are counted.
class TextDecoder {
public:
    using Take = std::function<void(std::string_view utf8)>;

    // `encoding` is any name or alias ICU's converters know ("windows-1252",
    // "cp1252", "latin1", "koi8-r", "UTF-16LE", ...). Throws Exception for
    // one it does not know.
    explicit TextDecoder(const std::string& encoding);
    ~TextDecoder();
    TextDecoder(const TextDecoder&) = delete;
    TextDecoder& operator=(const TextDecoder&) = delete;

    static bool IsKnownEncoding(const std::string& name);

    // The next bytes; their UTF-8 goes to `take`, in one or more pieces.
    void Decode(std::string_view bytes, const Take& take);

    // Ends the text: a character left unfinished by its last bytes is one
    // more undecodable sequence.
    void Finish(const Take& take);

    // How many bytes became U+FFFD.
    std::uint64_t UndecodableBytes() const { return undecodable_; }

private:
    void Convert(std::string_view bytes, bool flush, const Take& take);

    struct CloseConverter {
        void operator()(UConverter* converter) const;
    };
    std::unique_ptr<UConverter, CloseConverter> source_;
    std::unique_ptr<UConverter, CloseConverter> utf8_;
    // UTF-16 between the two converters, kept from one piece to the next.
    std::unique_ptr<char16_t[]> pivot_;
    char16_t* pivotSource_ = nullptr;
    char16_t* pivotTarget_ = nullptr;
    std::unique_ptr<char[]> out_;
    bool started_ = false;
    std::uint64_t undecodable_ = 0;
};

}  // namespace lexitally
