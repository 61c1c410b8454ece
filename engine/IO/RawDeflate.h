#pragma once
// Raw DEFLATE streams (RFC 1951): no zlib header, no Adler-32, no gzip
// wrapper. ZIP entries use it; container formats that wrap DEFLATE in their own
// framing (zlib streams in PNG and PDF, for instance) add that framing
// themselves.
//
// The encoder writes one fixed-Huffman block found by a greedy LZ77 match
// finder; the inflater reads all three block types. Every function is pure and
// may run on any thread.

#include <cstddef>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace zorva::RawDeflate {

// The inflater's error. what() is "Corrupt DEFLATE stream: " and the reason.
class Corrupt : public std::runtime_error {
public:
    explicit Corrupt(std::string reason);
    const std::string& reason() const { return reason_; }

private:
    std::string reason_;
};

// Largest output the inflaters produce unless told otherwise: a stream that
// would inflate further is refused as corrupt rather than exhausting memory
// (DEFLATE expands at most 1032:1, so a few megabytes can claim a gigabyte).
inline constexpr std::size_t kDefaultOutputLimit = std::size_t(1) << 30;

// Compresses bytes into a raw DEFLATE stream, tuned for speed. Never fails.
std::vector<std::uint8_t> compress(std::span<const std::uint8_t> data);

// Inflates a raw DEFLATE stream; bytes after the final block are ignored.
// Throws Corrupt on a damaged stream or when the output would pass `limit`.
std::vector<std::uint8_t> decompress(std::span<const std::uint8_t> stream,
                                     std::size_t limit = kDefaultOutputLimit);

// The portable coder itself, the reference form: its encoder searches harder
// than compress (better ratio, about half the speed) and decompress is
// inflatePortable. Readers of other formats call inflatePortable directly.
std::vector<std::uint8_t> deflatePortable(std::span<const std::uint8_t> data);
std::vector<std::uint8_t> inflatePortable(std::span<const std::uint8_t> stream,
                                          std::size_t limit = kDefaultOutputLimit);

}  // namespace zorva::RawDeflate
