#pragma once
// Sequential Huffman-coded JPEG (baseline and extended sequential frames) to
// 8-bit RGB: the first scan only, chroma upsampled by nearest neighbour,
// single-precision arithmetic. Progressive, lossless, hierarchical and
// arithmetic-coded files are refused. Damage inside the entropy-coded data is
// no error: missing bits read as zeros, so a cut file gives a whole picture
// whose lower part is flat.

#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace zorva {

struct JPEGImage {
    std::int64_t width = 0;
    std::int64_t height = 0;
    std::vector<std::uint8_t> rgb;  // width × height × 3, rows from the top

    friend bool operator==(const JPEGImage&, const JPEGImage&) = default;
};

namespace JPEGDecoder {

// what() is the message: "Not a JPEG file", "Only baseline JPEG is
// supported", "Truncated JPEG", "JPEG scan before frame header", "JPEG
// without image data", or "JPEG frame too large" for a frame of more than
// 200,000,000 pixels.
class DecodeError : public std::runtime_error {
public:
    explicit DecodeError(const std::string& message) : std::runtime_error(message) {}
};

JPEGImage decode(std::span<const std::uint8_t> bytes);

// The EXTEND procedure: v − 2^n + 1 when v < 2^(n−1), else v; 0 for n = 0.
// n is at most 16.
int extend(int v, int n);

}  // namespace JPEGDecoder
}  // namespace zorva
