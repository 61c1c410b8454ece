#pragma once
// ASPRS LAS point files, versions 1.0 to 1.4, point formats 0 to 10: the
// header, the records' position, intensity, colour and class, and a LAS 1.2
// writer (point format 2). Everything else a file holds (variable-length
// records, GPS time, returns, waveforms) is skipped. All values are
// little-endian. Errors are PointCloud::CloudError with the message shown.
//
// The record picking and decoding below are shared with the in-place
// sampler of large files (PointCloudStream), so a sampled file gives the
// same points as a whole read with the same limit.

#include "engine/IO/PointCloud.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zorva::LASReader {

struct Header {
    std::int64_t versionMajor = 0;
    std::int64_t versionMinor = 0;
    std::int64_t pointFormat = 0;
    std::int64_t recordLength = 0;
    std::int64_t pointCount = 0;  // the declared number of records
    std::int64_t offsetToPoints = 0;
    Vec3 scale;
    Vec3 offset;
    Vec3 min;
    Vec3 max;

    friend bool operator==(const Header&, const Header&) = default;
};

// Record offsets that depend on the point format.
struct Layout {
    std::optional<std::int64_t> rgb;  // three u16 channels
    std::int64_t cls = 16;            // the classification byte

    friend bool operator==(const Layout&, const Layout&) = default;
};

// Reads the header from the start of a file (at least 227 bytes).
Header header(std::string_view bytes);
Layout layout(std::int64_t pointFormat);

struct ReadResult {
    Header header;
    std::vector<CloudPoint> points;
    std::vector<std::uint8_t> classes;  // one per point
};

// Reads the records; maxPoints > 0 thins them at an even stride.
ReadResult read(std::string_view data, std::int64_t maxPoints);

// The file as point entities: reads at most 4 × options.maxPoints records,
// subtracts `origin`, converts with PointCloud::entities and adds "class"
// when nothing was thinned. `total` is the header's declared count.
PointCloud::Loaded entities(std::string_view data, const PointCloudOptions& options, Vec3 origin);

// A LAS 1.2 file of point format 2. Points with a non-finite position, or
// whose scaled coordinates have no integer form (a scale of 0 among the
// causes), are left out; the header counts and bounds only what is written.
std::string write(const std::vector<CloudPoint>& points, double scale);

// Little-endian reads; the caller checks the size first.
std::int64_t u32(std::string_view bytes, std::size_t at);
double f64(std::string_view bytes, std::size_t at);

// ---- shared with the in-place sampler --------------------------------------

// Which records a read of a file of `byteCount` bytes takes. Throws
// "Invalid LAS header." for a record length below 20 or an offset below 1.
struct RecordPick {
    std::int64_t available = 0;  // complete records present, at most the declared count
    std::int64_t count = 0;      // records taken
    double step = 1;

    static RecordPick of(const Header& header, std::int64_t byteCount, std::int64_t maxPoints);
    // The record index of the i-th point taken, ascending.
    std::int64_t index(std::int64_t i) const;
};

// Decodes records one at a time; the colour scaling is decided over all of
// them when finish is called.
class RecordDecoder {
public:
    explicit RecordDecoder(const Header& header);
    void reserve(std::size_t n);
    // `record` holds header.recordLength bytes.
    void add(const unsigned char* record);
    ReadResult finish() &&;

private:
    Header header_;
    Layout layout_;
    bool hasColour_ = false;
    std::vector<CloudPoint> points_;
    std::vector<std::uint8_t> classes_;
    std::vector<std::array<std::uint16_t, 3>> colours_;
    std::uint16_t brightest_ = 0;
};

}  // namespace zorva::LASReader
