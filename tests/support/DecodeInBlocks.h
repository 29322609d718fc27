#pragma once

// A whole text through a TextDecoding, cut into blocks as a reader would cut
// it, with everything the decoding reports at its end.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "TextDecoding.h"

namespace lexitally::checks {

struct Decoded {
    std::string utf8;
    std::uint64_t undecodable = 0;
    std::string encoding;
    bool fellBack = false;
    bool keepsBytes = false;
};

// `bytes` through a decoding in pieces of `blockSize` bytes.
inline Decoded DecodeInBlocks(const TextDecoding::Rule& rule, std::string_view bytes, std::size_t blockSize)
{
    TextDecoding decoding(rule);
    Decoded decoded;
    const auto take = [&](std::string_view piece) { decoded.utf8.append(piece); };
    for (std::size_t at = 0; at < bytes.size(); at += blockSize)
        decoding.Add(bytes.substr(at, blockSize), take);
    decoding.Finish(take);
    decoded.undecodable = decoding.UndecodableBytes();
    decoded.encoding = decoding.Encoding();
    decoded.fellBack = decoding.FellBack();
    decoded.keepsBytes = decoding.KeepsBytes();
    return decoded;
}

}  // namespace lexitally::checks
