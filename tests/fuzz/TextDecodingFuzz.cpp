// Decoding arbitrary bytes under a few encodings, the detector's choice and
// the UTF-8 bytes kept as they are: whatever the blocks the bytes arrive in,
// the text and the count of undecodable bytes are those of one block; what
// is decoded is valid UTF-8; bytes kept are the bytes given.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include <fuzzer/FuzzedDataProvider.h>

#include "DecodeInBlocks.h"
#include "EncodingDetection.h"
#include "TextDecoding.h"
#include "Utf8Validator.h"

namespace {

using namespace lexitally;
using Kind = TextDecoding::Rule::Kind;

const TextDecoding::Rule Rules[] = {
    {},
    {Kind::Named, "UTF-16LE"},
    {Kind::Named, "UTF-16BE"},
    {Kind::Named, "UTF-32LE"},
    {Kind::Named, "UTF-8"},
    {Kind::Named, "shift_jis"},
    {Kind::Named, "gb18030"},
    {Kind::Named, "windows-1252"},
    {Kind::Named, "koi8-r"},
    {Kind::Named, "ISO-2022-JP"},
    {Kind::Detected, "windows-1252"},
};

using checks::Decoded;
using checks::DecodeInBlocks;

void Check(bool ok, const char* what)
{
    if (!ok) {
        std::fprintf(stderr, "mismatch: %s\n", what);
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzedDataProvider provider(data, size);
    const TextDecoding::Rule& rule = Rules[provider.ConsumeIntegralInRange<std::size_t>(0, std::size(Rules) - 1)];
    const std::size_t blockSize = provider.ConsumeIntegralInRange<std::size_t>(1, 8);
    const std::string bytes = provider.ConsumeRemainingBytesAsString();

    const Decoded whole = DecodeInBlocks(rule, bytes, bytes.size() + 1);
    const Decoded inBlocks = DecodeInBlocks(rule, bytes, blockSize);
    Check(inBlocks.utf8 == whole.utf8, "text in blocks");
    Check(inBlocks.undecodable == whole.undecodable, "count in blocks");
    if (whole.keepsBytes) {
        const std::size_t mark = ByteOrderMarkAt(bytes).length;
        Check(whole.utf8 == std::string_view(bytes).substr(mark), "bytes kept");
        Check((whole.undecodable == 0) == Utf8Validator::IsValid(whole.utf8, true), "count of bytes kept");
    } else {
        Check(Utf8Validator::IsValid(whole.utf8, true), "decoded text is UTF-8");
    }
    return 0;
}
