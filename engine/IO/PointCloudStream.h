#pragma once
// Point files of any size. A file up to the size threshold is read whole by
// the ordinary readers; a larger LAS, PLY or text point file is sampled in
// place: only an evenly spread subset of its records or lines is read, so a
// file of many gigabytes gives a cloud of the chosen size in memory and time
// that follow the sample, not the file. Sampling is deterministic (even
// strides over records or bytes): the same file and limit give the same
// points.
//
// Large files are read by byte ranges with pread, never mapped: a file that
// another program shortens while it is read then gives fewer records instead
// of a bus error.

#include "engine/IO/LASReader.h"
#include "engine/IO/PointCloud.h"

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zorva::PointCloudStream {

// Files larger than this many bytes are sampled; every load reads it, any
// thread may change it.
inline std::atomic<std::int64_t> streamThreshold{50331648};  // 48 MiB

struct Sample {
    std::vector<CloudPoint> points;      // in file order
    std::vector<std::uint8_t> classes;   // LAS only: one per point
    std::int64_t total = 0;              // points the file holds (declared or estimated)
    bool estimated = false;
};

struct PLYLayout {
    bool binary = false;
    bool big = false;
    std::int64_t headerEnd = 0;  // just after the line feed that ends "end_header"
    std::int64_t vertexCount = 0;
    std::vector<std::pair<std::string, std::string>> props;  // (name, type) of the vertex element
    bool onlyVertices = false;

    friend bool operator==(const PLYLayout&, const PLYLayout&) = default;
};

// The bytes of a point file, read by ranges: from memory, or with pread
// from an open file. Move-only.
class PointFileBytes {
public:
    explicit PointFileBytes(std::string_view memory);
    // Throws std::system_error "<path>: <reason>" when the file cannot be opened.
    static PointFileBytes open(const std::filesystem::path& file);
    PointFileBytes(PointFileBytes&& other) noexcept;
    PointFileBytes& operator=(PointFileBytes&&) = delete;
    PointFileBytes(const PointFileBytes&) = delete;
    ~PointFileBytes();

    std::int64_t size() const { return size_; }
    // Up to `length` bytes at `offset`, fewer at the end of the data (or of
    // a file shortened meanwhile). A file read fetches at least `readAhead`
    // bytes so that nearby reads are served from the same buffer. The view
    // stays valid until the next call.
    std::string_view at(std::int64_t offset, std::int64_t length, std::int64_t readAhead = 0);

private:
    PointFileBytes() = default;
    std::string_view memory_;
    int fd_ = -1;
    std::int64_t size_ = 0;
    std::string buffer_;
    std::int64_t bufferStart_ = 0;
};

struct LoadResult {
    std::vector<Entity> entities;
    std::int64_t total = 0;
    bool sampled = false;
};

// Loads a point file; `origin` is subtracted from sampled points and from a
// whole LAS read. Throws CloudError or the file system's error.
LoadResult load(const std::filesystem::path& file, const PointCloudOptions& options, Vec3 origin = {},
                std::optional<std::int64_t> threshold = std::nullopt);

// Samples a file by its extension; nothing when its kind cannot be sampled
// in place (the whole-file readers take it then).
std::optional<Sample> sample(const std::filesystem::path& file, std::int64_t maxPoints);

std::pair<LASReader::Header, Sample> sampleLAS(PointFileBytes& data, std::int64_t maxPoints);
// Lays out a PLY header found in the first 65,536 bytes; nothing when the
// vertex element is not first, has a list property or no vertices.
std::optional<PLYLayout> plyLayout(std::string_view data);
std::int64_t plySize(std::string_view type);
Sample sampleBinaryPLY(PointFileBytes& data, const PLYLayout& layout, std::int64_t maxPoints);
// Lines of text between `start` and `end` (none: the end of the data),
// about maxPoints of them at an even spread; `total` is estimated.
Sample sampleText(PointFileBytes& data, std::int64_t maxPoints, std::int64_t start,
                  std::optional<std::int64_t> end = std::nullopt);

// The "las" row of the import dispatch.
void registerImport();

}  // namespace zorva::PointCloudStream
