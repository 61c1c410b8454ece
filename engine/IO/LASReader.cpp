#include "engine/IO/LASReader.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace zorva::LASReader {

namespace {

constexpr std::size_t kLasHeaderSize = 227;
constexpr std::size_t kLas14HeaderSize = 255;  // holds the 64-bit point count at 247
constexpr std::int64_t kLasWriteRecordLength = 26;

std::uint32_t lasLoad32(const unsigned char* p) {
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}

std::uint16_t lasLoad16(const unsigned char* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }

void lasPut16(std::string& out, std::size_t at, std::int64_t v) {
    const auto u = static_cast<std::uint64_t>(v);
    for (int k = 0; k < 2; ++k) out[at + k] = static_cast<char>((u >> (8 * k)) & 0xFF);
}

void lasPut32(std::string& out, std::size_t at, std::int64_t v) {
    const auto u = static_cast<std::uint64_t>(v);
    for (int k = 0; k < 4; ++k) out[at + k] = static_cast<char>((u >> (8 * k)) & 0xFF);
}

void lasPutDouble(std::string& out, std::size_t at, double v) {
    std::uint64_t bits;
    std::memcpy(&bits, &v, 8);
    for (int k = 0; k < 8; ++k) out[at + k] = static_cast<char>((bits >> (8 * k)) & 0xFF);
}

// (v − origin) / scale rounded half away from zero, when that has a 64-bit
// integer form.
std::optional<std::int64_t> lasScaled(double v, double origin, double scale) {
    const double r = std::round((v - origin) / scale);
    if (!(r > -9.2e18 && r < 9.2e18)) return std::nullopt;
    return static_cast<std::int64_t>(r);
}

bool lasFinite(const Vec3& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

}  // namespace

std::int64_t u32(std::string_view bytes, std::size_t at) {
    return lasLoad32(reinterpret_cast<const unsigned char*>(bytes.data()) + at);
}

double f64(std::string_view bytes, std::size_t at) {
    double v;
    std::memcpy(&v, bytes.data() + at, 8);  // the engine runs on little-endian machines only
    return v;
}

Header header(std::string_view bytes) {
    if (bytes.size() < kLasHeaderSize || !bytes.starts_with("LASF"))
        throw PointCloud::CloudError("Not a LAS file (no LASF signature).");
    const auto* b = reinterpret_cast<const unsigned char*>(bytes.data());
    if (b[104] & 0xC0)
        throw PointCloud::CloudError(
            "Compressed LAZ data: decompress to LAS first (e.g. laszip -i file.laz -o file.las).");
    Header h;
    h.versionMajor = b[24];
    h.versionMinor = b[25];
    h.offsetToPoints = u32(bytes, 96);
    h.pointFormat = b[104];
    h.recordLength = lasLoad16(b + 105);
    h.pointCount = u32(bytes, 107);
    if (h.versionMinor >= 4 && bytes.size() >= kLas14HeaderSize && h.pointCount == 0) {
        const std::uint64_t wide = std::uint64_t(lasLoad32(b + 247)) | std::uint64_t(lasLoad32(b + 251)) << 32;
        h.pointCount = static_cast<std::int64_t>(std::min<std::uint64_t>(wide, std::numeric_limits<std::int64_t>::max()));
    }
    h.scale = Vec3(f64(bytes, 131), f64(bytes, 139), f64(bytes, 147));
    h.offset = Vec3(f64(bytes, 155), f64(bytes, 163), f64(bytes, 171));
    h.max = Vec3(f64(bytes, 179), f64(bytes, 195), f64(bytes, 211));
    h.min = Vec3(f64(bytes, 187), f64(bytes, 203), f64(bytes, 219));
    if (h.pointFormat >= 11)
        throw PointCloud::CloudError("Unsupported LAS point format " + std::to_string(h.pointFormat) + ".");
    return h;
}

Layout layout(std::int64_t pointFormat) {
    switch (pointFormat) {
        case 0:
        case 1:
        case 4: return {std::nullopt, 15};
        case 2: return {20, 15};
        case 3:
        case 5: return {28, 15};
        case 6:
        case 9: return {std::nullopt, 16};
        case 7:
        case 8:
        case 10: return {30, 16};
        default: return {std::nullopt, 16};
    }
}

RecordPick RecordPick::of(const Header& header, std::int64_t byteCount, std::int64_t maxPoints) {
    if (header.recordLength < 20 || header.offsetToPoints < 1) throw PointCloud::CloudError("Invalid LAS header.");
    RecordPick pick;
    pick.available = std::min(std::max<std::int64_t>((byteCount - header.offsetToPoints) / header.recordLength, 0),
                              header.pointCount);
    const bool thinning = maxPoints > 0 && maxPoints < pick.available;
    pick.count = thinning ? maxPoints : pick.available;
    pick.step = thinning ? static_cast<double>(pick.available) / static_cast<double>(maxPoints) : 1.0;
    return pick;
}

std::int64_t RecordPick::index(std::int64_t i) const {
    return std::min(available - 1, static_cast<std::int64_t>(static_cast<double>(i) * step));
}

RecordDecoder::RecordDecoder(const Header& header) : header_(header), layout_(layout(header.pointFormat)) {
    hasColour_ = layout_.rgb && header_.recordLength >= *layout_.rgb + 6;
}

void RecordDecoder::reserve(std::size_t n) {
    points_.reserve(n);
    classes_.reserve(n);
    if (hasColour_) colours_.reserve(n);
}

void RecordDecoder::add(const unsigned char* record) {
    const auto X = static_cast<std::int32_t>(lasLoad32(record));
    const auto Y = static_cast<std::int32_t>(lasLoad32(record + 4));
    const auto Z = static_cast<std::int32_t>(lasLoad32(record + 8));
    CloudPoint point(Vec3(X * header_.scale.x + header_.offset.x, Y * header_.scale.y + header_.offset.y,
                          Z * header_.scale.z + header_.offset.z));
    point.intensity = static_cast<double>(lasLoad16(record + 12));
    std::uint8_t cls = layout_.cls < header_.recordLength ? record[layout_.cls] : 0;
    if (header_.pointFormat < 6) cls &= 0x1F;
    if (hasColour_) {
        const unsigned char* c = record + *layout_.rgb;
        const std::array<std::uint16_t, 3> rgb{lasLoad16(c), lasLoad16(c + 2), lasLoad16(c + 4)};
        for (auto v : rgb) brightest_ = std::max(brightest_, v);
        colours_.push_back(rgb);
    }
    points_.push_back(point);
    classes_.push_back(cls);
}

ReadResult RecordDecoder::finish() && {
    if (hasColour_) {
        // 16-bit colours are the rule, yet many writers store bytes: the
        // brightest channel of the whole read decides.
        const int shift = brightest_ >= 256 ? 8 : 0;
        for (std::size_t i = 0; i < points_.size(); ++i)
            points_[i].color = std::array<std::uint8_t, 3>{static_cast<std::uint8_t>(colours_[i][0] >> shift),
                                                           static_cast<std::uint8_t>(colours_[i][1] >> shift),
                                                           static_cast<std::uint8_t>(colours_[i][2] >> shift)};
    }
    return ReadResult{header_, std::move(points_), std::move(classes_)};
}

ReadResult read(std::string_view data, std::int64_t maxPoints) {
    const Header h = header(data);
    const RecordPick pick = RecordPick::of(h, static_cast<std::int64_t>(data.size()), maxPoints);
    RecordDecoder decoder(h);
    decoder.reserve(static_cast<std::size_t>(pick.count));
    const auto* bytes = reinterpret_cast<const unsigned char*>(data.data());
    for (std::int64_t i = 0; i < pick.count; ++i)
        decoder.add(bytes + h.offsetToPoints + pick.index(i) * h.recordLength);
    return std::move(decoder).finish();
}

PointCloud::Loaded entities(std::string_view data, const PointCloudOptions& options, Vec3 origin) {
    const std::int64_t limit =
        options.maxPoints > 0 ? std::min(options.maxPoints, std::numeric_limits<std::int64_t>::max() / 4) * 4 : 0;
    ReadResult r = read(data, limit);
    for (CloudPoint& p : r.points) p.p = p.p - origin;
    PointCloud::Loaded out{PointCloud::entities(r.points, options), r.header.pointCount};
    if (!out.entities.empty() && out.entities.size() == r.points.size())
        for (std::size_t i = 0; i < r.classes.size(); ++i)
            if (r.classes[i] != 0) out.entities[i].props["class"] = std::to_string(r.classes[i]);
    return out;
}

std::string write(const std::vector<CloudPoint>& points, double scale) {
    // Keep the points that have a record: a finite position, and scaled
    // coordinates with an integer form against the bounds' minimum. Leaving
    // a point out can move the minimum, so repeat until nothing changes.
    std::vector<const CloudPoint*> kept;
    for (const CloudPoint& p : points)
        if (lasFinite(p.p)) kept.push_back(&p);
    BBox3 bounds;
    for (bool changed = true; changed;) {
        bounds = BBox3();
        for (const CloudPoint* p : kept) bounds.add(p->p);
        const std::size_t before = kept.size();
        std::erase_if(kept, [&](const CloudPoint* p) {
            return !lasScaled(p->p.x, bounds.min.x, scale) || !lasScaled(p->p.y, bounds.min.y, scale) ||
                   !lasScaled(p->p.z, bounds.min.z, scale);
        });
        changed = kept.size() != before;
    }
    const bool none = kept.empty();
    const Vec3 lo = none ? Vec3() : bounds.min, hi = none ? Vec3() : bounds.max;

    std::string out(kLasHeaderSize + kept.size() * kLasWriteRecordLength, '\0');
    std::memcpy(out.data(), "LASF", 4);
    out[24] = 1;
    out[25] = 2;
    lasPut16(out, 94, kLasHeaderSize);
    lasPut32(out, 96, kLasHeaderSize);
    out[104] = 2;
    lasPut16(out, 105, kLasWriteRecordLength);
    lasPut32(out, 107, static_cast<std::int64_t>(kept.size()));
    for (std::size_t at : {131, 139, 147}) lasPutDouble(out, at, scale);
    lasPutDouble(out, 155, lo.x);
    lasPutDouble(out, 163, lo.y);
    lasPutDouble(out, 171, lo.z);
    lasPutDouble(out, 179, hi.x);
    lasPutDouble(out, 187, lo.x);
    lasPutDouble(out, 195, hi.y);
    lasPutDouble(out, 203, lo.y);
    lasPutDouble(out, 211, hi.z);
    lasPutDouble(out, 219, lo.z);

    std::size_t at = kLasHeaderSize;
    for (const CloudPoint* p : kept) {
        lasPut32(out, at, *lasScaled(p->p.x, lo.x, scale));
        lasPut32(out, at + 4, *lasScaled(p->p.y, lo.y, scale));
        lasPut32(out, at + 8, *lasScaled(p->p.z, lo.z, scale));
        const double intensity = p->intensity.value_or(0);
        // An intensity without an integer form is written as 0.
        lasPut16(out, at + 12,
                 intensity > -9.2e18 && intensity < 9.2e18 ? static_cast<std::int64_t>(intensity) : 0);
        out[at + 15] = 2;  // every point is written as ground
        if (p->color) {
            lasPut16(out, at + 20, std::int64_t((*p->color)[0]) * 256);
            lasPut16(out, at + 22, std::int64_t((*p->color)[1]) * 256);
            lasPut16(out, at + 24, std::int64_t((*p->color)[2]) * 256);
        }
        at += kLasWriteRecordLength;
    }
    return out;
}

}  // namespace zorva::LASReader
