// libFuzzer target: arbitrary bytes as a raw DEFLATE stream. The inflater
// must either throw Corrupt or return output; whatever it returns must survive
// a round trip through the encoder.

#include "engine/IO/RawDeflate.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace zorva;
    std::vector<std::uint8_t> out;
    try {
        out = RawDeflate::inflatePortable(std::span(data, size), std::size_t(1) << 20);
    } catch (const RawDeflate::Corrupt&) {
        return 0;
    }
    if (RawDeflate::inflatePortable(RawDeflate::deflatePortable(out)) != out) std::abort();
    return 0;
}
