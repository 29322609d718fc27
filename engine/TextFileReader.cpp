#include "TextFileReader.h"

#include "EncodingDetection.h"
#include "FileFailure.h"

namespace lexitally {

bool TextFileReader::Read(std::span<const Source> sources, const Take& take, const FileRead& fileRead)
{
    if (!block_)
        block_ = std::make_unique_for_overwrite<char[]>(rules_.blockSize);
    handedOn_ = 0;
    for (std::size_t i = 0; i < sources.size(); ++i) {
        if (i > 0) {
            // Counted, never refused by itself: the file after it is, if its
            // first piece passes the bound.
            handedOn_ += LineBreak.size();
            take(LineBreak);
        }
        TextDecoding decoding(rules_.decoding);
        if (!ReadFile(sources[i], decoding, take))
            return false;
        if (fileRead)
            fileRead(i, decoding);
    }
    return true;
}

bool TextFileReader::Cancelled() const
{
    return rules_.control != nullptr && rules_.control->cancelled.load(std::memory_order_relaxed);
}

detail::ReadableFile TextFileReader::Open(const Source& source) const
{
    using detail::ReadableFile;
    const bool regularOnly = rules_.accepted == Accepted::RegularFiles;
    std::error_code error;
    ReadableFile file = source.standardInput ? ReadableFile::StandardInput()
                                             : ReadableFile::Open(source.path,
                                                                  regularOnly ? ReadableFile::Opening::WithoutWaiting
                                                                              : ReadableFile::Opening::AsTheSystemDoes,
                                                                  error);
    if (error) {
        // A socket, for one, cannot be opened at all.
        if (regularOnly && error != std::errc::no_such_file_or_directory) {
            if (const std::optional<FileKind> kind = ReadableFile::KindAt(source.path);
                kind && *kind != FileKind::Regular)
                RaiseNotATextFile(source.shownName, *kind);
        }
        RaiseReadFailure(source.shownName, error);
    }
    if (regularOnly) {
        const FileKind kind = file.Kind(error);
        if (error)
            RaiseReadFailure(source.shownName, error);
        if (kind != FileKind::Regular)
            RaiseNotATextFile(source.shownName, kind);
    }
    return file;
}

bool TextFileReader::ReadFile(const Source& source, TextDecoding& decoding, const Take& take)
{
    const detail::ReadableFile file = Open(source);
    const bool refuseNoText = rules_.refuseNoText;
    const std::uint64_t bound = rules_.bound;
    const std::uint64_t start = handedOn_;
    const Take passOn = [&](std::string_view piece) {
        if (refuseNoText && piece.find('\0') != std::string_view::npos)
            RaiseNoText(source.shownName);
        // A file of /proc may tell no size and give without end.
        if (piece.size() > bound || handedOn_ > bound - piece.size())
            RaiseTooLargeToLoad(source.shownName, bound);
        handedOn_ += piece.size();
        take(piece);
    };
    bool marked = false;
    // Bytes with NULs are taken for UTF-16 or UTF-32 when they have no mark;
    // when some of them are no character there either, they are no text but
    // what the detector made of them. The encoding is known once the first
    // piece has been decoded.
    const auto refuseUndecodableGuess = [&] {
        const std::string& encoding = decoding.Encoding();
        if (refuseNoText && !marked && (encoding.starts_with("UTF-16") || encoding.starts_with("UTF-32")) &&
            decoding.UndecodableBytes() > 0)
            RaiseNoText(source.shownName);
    };
    for (bool first = true;; first = false) {
        if (Cancelled())
            return false;
        std::error_code error;
        const std::size_t got = file.Read(block_.get(), rules_.blockSize, error);
        if (error)
            RaiseReadFailure(source.shownName, error);
        if (got == 0)
            break;
        if (rules_.control != nullptr)
            rules_.control->bytesRead.fetch_add(got, std::memory_order_relaxed);
        const std::string_view bytes(block_.get(), got);
        if (first)
            marked = !ByteOrderMarkAt(bytes).encoding.empty();
        decoding.Add(bytes, passOn);
        refuseUndecodableGuess();
    }
    decoding.Finish(passOn);
    refuseUndecodableGuess();
    if (refuseNoText && handedOn_ == start)
        RaiseNoText(source.shownName);
    return true;
}

}  // namespace lexitally
