/*
 * Settles once, from a text's first bytes, how it is read, then sends everything to either a
 * TextDecoder or a Utf8Validator. Add holds bytes back until there are enough to choose by; Finish
 * chooses from whatever has come. Once Choose succeeds, one of decoder_ and utf8_ is set, and Pass
 * and Finish rely on that.
 */
#include "TextDecoding.h"

#include <unicode/ucnv.h>

#include "EncodingDetection.h"

namespace lexitally {
namespace {

constexpr std::string_view Utf8 = "UTF-8";
// UTF-32LE's mark FF FE 00 00 begins with UTF-16LE's FF FE, so two bytes cannot tell them apart.
constexpr std::size_t LongestMark = 4;

// ICU's comparison ignores case and hyphens: "utf8" matches too.
bool NamesUtf8(const std::string& name) { return ucnv_compareNames(name.c_str(), "UTF-8") == 0; }

}  // namespace

TextDecoding::TextDecoding(Rule rule) : rule_(std::move(rule)) {}

std::uint64_t TextDecoding::UndecodableBytes() const
{
    if (decoder_)
        return decoder_->UndecodableBytes();
    return utf8_ ? utf8_->UndecodableBytes() : 0;
}

void TextDecoding::Add(std::string_view bytes, const Take& take)
{
    if (chosen_) {
        Pass(bytes, take);
        return;
    }
    // When detecting, pieces of 40000 bytes are held once; the second makes 80000, past the 65536
    // needed.
    const std::size_t needed = rule_.kind == Rule::Kind::Detected ? SampleBytes : LongestMark;
    if (held_.empty() && bytes.size() >= needed) {
        // The first piece decides alone: nothing to copy.
        Choose(bytes, false);
        Pass(bytes.substr(ByteOrderMarkAt(bytes).length), take);
        return;
    }
    held_.append(bytes);
    if (held_.size() < needed)
        return;
    Choose(held_, false);
    const std::string start = std::move(held_);
    held_ = {};
    Pass(std::string_view(start).substr(ByteOrderMarkAt(start).length), take);
}

void TextDecoding::Finish(const Take& take)
{
    if (!chosen_) {
        // No more bytes can come, so a character cut at the end now counts against UTF-8. An empty
        // text gets its choice here too.
        Choose(held_, true);
        const std::string start = std::move(held_);
        held_ = {};
        Pass(std::string_view(start).substr(ByteOrderMarkAt(start).length), take);
    }
    if (decoder_)
        decoder_->Finish(take);
    else
        utf8_->Finish(take);
}

void TextDecoding::Choose(std::string_view start, bool complete)
{
    chosen_ = true;
    const ByteOrderMark mark = ByteOrderMarkAt(start);
    // Tested first, so that a mark overrules even an encoding given by name.
    if (!mark.encoding.empty()) {
        encoding_ = mark.encoding;
    } else if (rule_.kind == Rule::Kind::Utf8Bytes) {
        encoding_ = Utf8;
    } else if (rule_.kind == Rule::Kind::Named) {
        encoding_ = rule_.encoding;
    } else if (const bool utf8 = Utf8Validator::IsValid(start, complete);
               utf8 && start.find('\0') == std::string_view::npos) {
        // UTF-16 of Latin text is valid UTF-8 too, but full of NUL bytes.
        encoding_ = Utf8;
    } else {
        encoding_ = DetectEncoding(start.substr(0, SampleBytes), utf8);
        fellBack_ = encoding_.empty();
        if (fellBack_)
            encoding_ = rule_.encoding;
    }

    // Under Utf8Bytes, a mark of another encoding ends the keeping, and the text is decoded.
    keepsBytes_ = rule_.kind == Rule::Kind::Utf8Bytes && (mark.encoding.empty() || mark.encoding == Utf8);
    if (keepsBytes_)
        utf8_.emplace(Utf8Validator::Handling::Keep);
    else if (NamesUtf8(encoding_))
        utf8_.emplace(Utf8Validator::Handling::Replace);
    else
        decoder_ = std::make_unique<TextDecoder>(encoding_);
}

void TextDecoding::Pass(std::string_view bytes, const Take& take)
{
    if (decoder_)
        decoder_->Decode(bytes, take);
    else
        utf8_->Add(bytes, take);
}

}  // namespace lexitally
