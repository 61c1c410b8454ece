#pragma once
// ASTM E57 scan files: a file of 1024-byte pages (1020 bytes of payload and
// a CRC-32C each) holding an XML section that describes the scans and one
// compressed-vector section of bit-packed point records per scan.
//
// Reading takes point clouds stored as compressed vectors with the
// bit-pack codec, their pose, names, colour and intensity limits; images
// and everything else in the XML are ignored. Writing makes one section per
// scan with double coordinates, byte colours and double intensities.
//
// Offsets in a file are physical (every byte) or logical (payload bytes
// only); `logical` strips the checksums once and everything else indexes
// the logical stream.

#include "engine/IO/PointCloud.h"

#include <array>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace zorva {

struct ZorvaDocument;

namespace E57 {

// what() is "E57: " and the message.
class E57Error : public std::runtime_error {
public:
    explicit E57Error(const std::string& message) : std::runtime_error("E57: " + message), message_(message) {}
    const std::string& message() const { return message_; }

private:
    std::string message_;
};

struct Scan {
    std::string name;
    std::vector<CloudPoint> points;
    friend bool operator==(const Scan&, const Scan&) = default;
};

inline constexpr std::int64_t kPageSize = 1024;
inline constexpr std::int64_t kPagePayload = 1020;

// The reflected CRC-32C (Castagnoli) table, built once.
const std::array<std::uint32_t, 256>& crcTable();
std::uint32_t crc32c(std::string_view bytes);

std::int64_t logicalOffset(std::int64_t physical);
std::int64_t physicalOffset(std::int64_t logical);
// The payload bytes of every page, a last partial page included.
std::string logical(std::string_view physical);
// Indices of the whole pages whose checksum (stored big- or little-endian)
// does not match.
std::vector<std::int64_t> badPages(std::string_view bytes);

// The scans in file order; at most `maxPoints` points over all scans (0 or
// less: no limit). Throws E57Error.
std::vector<Scan> read(std::string_view bytes, std::int64_t maxPoints);
// All points of all scans (coordinates in metres) through
// PointCloud::entities. Throws E57Error, "no points" when there are none.
PointCloud::Loaded entities(std::string_view bytes, const PointCloudOptions& options);

// The point entities of a document (height from props "z") in metres, true
// colours and intensities kept. Never fails.
std::vector<CloudPoint> points(const ZorvaDocument& doc);
// A whole file: one section per scan, then the XML. Never fails.
std::string write(const std::vector<Scan>& scans, const std::string& guid);
// The logical stream cut into checksummed pages, the last one padded.
std::string paged(std::string_view logicalStream);

// The "e57" rows of the import and export dispatch.
void registerFormat();

}  // namespace E57
}  // namespace zorva
