#include "engine/IO/ImageHeader.h"

#include "engine/IO/FormatDetection.h"
#include "engine/IO/GISImportError.h"
#include "engine/IO/ImportDispatch.h"
#include "engine/Math/TextCase.h"
#include "engine/Math/TextValues.h"
#include "engine/Math/Utf8.h"
#include "engine/Model/Document.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <numbers>

namespace zorva {
namespace {
constexpr std::size_t kImageHeadBytes = 524288;  // bytes of a file that sizing looks at
}  // namespace

namespace ImageHeader {

namespace {

// Fields of the examined bytes; a field that reaches past them reads as 0.
struct HeaderBytes {
    std::span<const std::uint8_t> b;

    std::uint32_t at(std::size_t i) const { return i < b.size() ? b[i] : 0; }
    bool inside(std::size_t i, std::size_t n) const { return i <= b.size() && n <= b.size() - i; }
    std::uint32_t le16(std::size_t i) const { return inside(i, 2) ? at(i) | at(i + 1) << 8 : 0; }
    std::uint32_t be16(std::size_t i) const { return inside(i, 2) ? at(i) << 8 | at(i + 1) : 0; }
    std::uint32_t le24(std::size_t i) const { return inside(i, 3) ? at(i) | at(i + 1) << 8 | at(i + 2) << 16 : 0; }
    std::uint32_t le32(std::size_t i) const {
        return inside(i, 4) ? at(i) | at(i + 1) << 8 | at(i + 2) << 16 | at(i + 3) << 24 : 0;
    }
    std::uint32_t be32(std::size_t i) const {
        return inside(i, 4) ? at(i) << 24 | at(i + 1) << 16 | at(i + 2) << 8 | at(i + 3) : 0;
    }
    bool text(std::size_t i, const char* s) const {
        const std::size_t n = std::strlen(s);
        return inside(i, n) && std::memcmp(b.data() + i, s, n) == 0;
    }
};

using Size = std::optional<std::pair<std::int64_t, std::int64_t>>;

Size webpSize(const HeaderBytes& h) {
    if (h.b.size() < 31 || h.at(8) != 'W' || h.at(9) != 'E') return std::nullopt;
    if (h.text(12, "VP8 ")) return std::pair<std::int64_t, std::int64_t>(h.le16(26) & 0x3FFF, h.le16(28) & 0x3FFF);
    if (h.text(12, "VP8L")) {
        const std::uint32_t bits = h.le32(21);
        return std::pair<std::int64_t, std::int64_t>(1 + (bits & 0x3FFF), 1 + ((bits >> 14) & 0x3FFF));
    }
    if (h.text(12, "VP8X")) return std::pair<std::int64_t, std::int64_t>(1 + h.le24(24), 1 + h.le24(27));
    return std::nullopt;
}

Size isoMediaSize(const HeaderBytes& h) {
    for (std::size_t i = 8; i + 16 <= h.b.size(); ++i)
        if (h.text(i, "ispe")) return std::pair<std::int64_t, std::int64_t>(h.be32(i + 8), h.be32(i + 12));
    return std::nullopt;
}

Size tiffSize(const HeaderBytes& h, bool little) {
    auto u16 = [&](std::size_t i) { return little ? h.le16(i) : h.be16(i); };
    auto u32 = [&](std::size_t i) { return little ? h.le32(i) : h.be32(i); };
    const std::size_t ifd = u32(4);
    if (!h.inside(ifd, 2)) return std::nullopt;
    const std::uint32_t count = u16(ifd);
    std::int64_t width = 0, height = 0;
    for (std::uint32_t n = 0; n < count; ++n) {
        const std::size_t entry = ifd + 2 + 12 * std::size_t(n);
        if (!h.inside(entry, 12)) break;
        const std::uint32_t tag = u16(entry);
        const std::uint32_t value = u16(entry + 2) == 3 ? u16(entry + 8) : u32(entry + 8);
        if (tag == 256) width = value;
        if (tag == 257) height = value;
    }
    if (width > 0 && height > 0) return std::pair(width, height);
    return std::nullopt;
}

Size jpegSize(const HeaderBytes& h) {
    std::size_t i = 2;
    while (h.inside(i, 10)) {
        if (h.at(i) != 0xFF) {
            ++i;
            continue;
        }
        const std::uint32_t marker = h.at(i + 1);
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8)) {
            i += 2;
            continue;
        }
        if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC) {
            return std::pair<std::int64_t, std::int64_t>(h.be16(i + 7), h.be16(i + 5));
        }
        i += h.inside(i + 2, 2) ? 2 + h.be16(i + 2) : 2;
    }
    return std::nullopt;
}

}  // namespace

Size size(std::span<const std::uint8_t> bytes) {
    const HeaderBytes h{bytes.first(std::min(bytes.size(), kImageHeadBytes))};
    if (h.b.size() < 24) return std::nullopt;
    if (h.text(0, "BM")) {
        const auto height = static_cast<std::int32_t>(h.le32(22));
        return std::pair<std::int64_t, std::int64_t>(h.le32(18), height < 0 ? -std::int64_t(height) : height);
    }
    if (h.text(0, "GIF")) return std::pair<std::int64_t, std::int64_t>(h.le16(6), h.le16(8));
    if (h.text(0, "RIFF"))
        if (Size webp = webpSize(h)) return webp;
    if (h.at(0) == 0x89 && h.text(1, "PNG")) return std::pair<std::int64_t, std::int64_t>(h.be32(16), h.be32(20));
    if (h.text(4, "ftyp")) return isoMediaSize(h);
    if (h.text(0, "II") && h.at(2) == 42) return tiffSize(h, true);
    if (h.text(0, "MM") && h.at(3) == 42) return tiffSize(h, false);
    if (h.at(0) == 0xFF && h.at(1) == 0xD8) return jpegSize(h);
    return std::nullopt;
}

}  // namespace ImageHeader

// ---- world files ---------------------------------------------------------------

std::optional<WorldFile> WorldFile::parse(std::string_view text) {
    // Line breaks of every kind separate numbers: the three of them outside
    // ASCII (next line, line and paragraph separator) become spaces first.
    std::string plain(text);
    for (const char* mark : {"\xC2\x85", "\xE2\x80\xA8", "\xE2\x80\xA9"})
        for (auto at = plain.find(mark); at != std::string::npos; at = plain.find(mark, at))
            plain.replace(at, std::strlen(mark), " ");
    std::vector<double> numbers;
    std::size_t at = 0;
    while (at < plain.size() && numbers.size() < 6) {
        const std::size_t end = plain.find_first_of(" \t\n\v\f\r", at);
        const std::string_view token = std::string_view(plain).substr(at, end == std::string::npos ? end : end - at);
        if (auto v = TextValues::number(token); v && !token.empty()) numbers.push_back(*v);
        if (end == std::string::npos) break;
        at = end + 1;
    }
    if (numbers.size() < 6) return std::nullopt;
    WorldFile w{numbers[0], numbers[1], numbers[2], numbers[3], numbers[4], numbers[5]};
    if (w.a == 0 && w.b == 0) return std::nullopt;
    return w;
}

std::vector<std::filesystem::path> WorldFile::candidates(const std::filesystem::path& picture) {
    const std::string ext = TextCase::lower(FileImport::pathExtension(picture));
    std::filesystem::path stem = picture;
    stem.replace_extension();
    std::vector<std::filesystem::path> out;
    auto with = [&](const std::string& e) {
        std::filesystem::path p = stem;
        p += "." + e;
        out.push_back(p);
    };
    if (ext.size() >= 3) with(std::string{ext.front(), ext.back(), 'w'});
    with(ext + "w");
    with("wld");
    return out;
}

WorldFile::Corners WorldFile::placement(std::int64_t width, std::int64_t height) const {
    auto at = [&](double i, double j) { return Vec2{a * i + b * j + c, d * i + e * j + f}; };
    const double w = double(width), h = double(height);
    const Vec2 o = at(-0.5, h - 0.5), r = at(w - 0.5, h - 0.5), t = at(-0.5, -0.5);
    return {o, {(r - o).length(), (t - o).length()}, std::atan2(r.y - o.y, r.x - o.x)};
}

// ---- placing pictures ------------------------------------------------------------

namespace ImagePlacement {

namespace {

// GEOORIGIN: the first two numbers between its commas; (0, 0) otherwise.
Vec2 worldOriginOf(const ZorvaDocument& doc) {
    std::vector<double> numbers;
    const std::string text = doc.variable("GEOORIGIN").value_or("");
    for (std::size_t at = 0; at <= text.size() && numbers.size() < 2;) {
        const std::size_t comma = std::min(text.find(',', at), text.size());
        std::string_view part = std::string_view(text).substr(at, comma - at);
        while (!part.empty() && (part.front() == ' ' || part.front() == '\t')) part.remove_prefix(1);
        while (!part.empty() && (part.back() == ' ' || part.back() == '\t')) part.remove_suffix(1);
        if (auto v = TextValues::number(part); v && !part.empty()) numbers.push_back(*v);
        at = comma + 1;
    }
    return numbers.size() < 2 ? Vec2{0, 0} : Vec2{numbers[0], numbers[1]};
}

double aspectOf(std::optional<std::pair<std::int64_t, std::int64_t>> pixels) {
    if (!pixels || pixels->first < 1) return 0.75;
    return double(pixels->second) / double(pixels->first);
}

}  // namespace

ImageGeom georeferenced(const std::string& path, std::pair<std::int64_t, std::int64_t> pixels, const WorldFile& world,
                        double unitMM, double worldUnitMM, Vec2 worldOrigin) {
    const auto corners = world.placement(pixels.first, pixels.second);
    const double scale = worldUnitMM / unitMM;
    double rotation = std::fmod(corners.rotation, 2 * std::numbers::pi);
    if (rotation < 0) rotation += 2 * std::numbers::pi;
    if (!(rotation >= 1e-12)) rotation = 0;
    return {path, (corners.origin - worldOrigin) * scale, corners.size * scale, rotation};
}

ImageGeom placed(const std::string& path, std::optional<std::pair<std::int64_t, std::int64_t>> pixels, Vec2 origin,
                 double width, double rotation) {
    return {path, origin, {width, width * aspectOf(pixels)}, rotation};
}

std::optional<ImageGeom> scaled(const ImageGeom& geom, Vec2 p1, Vec2 p2, double distance) {
    const double d = (p2 - p1).length();
    if (!(d > 1e-12) || !(distance > 0) || !std::isfinite(distance)) return std::nullopt;
    const double k = distance / d;
    return ImageGeom{geom.path, (geom.origin - p1) * k + p1, geom.size * k, geom.rotation};
}

Placed load(const std::filesystem::path& file, const ZorvaDocument& doc, Vec2 origin, std::optional<double> width,
            bool useWorldFile) {
    // Only the head of the file is read: attaching a large picture never loads it.
    std::ifstream in(file, std::ios::binary);
    if (!in || std::filesystem::is_directory(file)) FileImport::readBytes(file);  // throws the file system's error
    std::vector<std::uint8_t> head(kImageHeadBytes);
    in.read(reinterpret_cast<char*>(head.data()), std::streamsize(head.size()));
    head.resize(std::size_t(in.gcount()));
    const auto pixels = ImageHeader::size(head);
    if (!pixels)
        throw GISImportError(file.filename().string() + " is not a PNG, JPEG, GIF, BMP, TIFF or WebP image");
    const double unitMM = mm(doc.units);
    if (useWorldFile) {
        for (const auto& candidate : WorldFile::candidates(file)) {
            std::ifstream in(candidate, std::ios::binary);
            if (!in) continue;
            const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
            if (!Utf8::isValid(text)) continue;
            const auto world = WorldFile::parse(text);
            if (!world) continue;
            const double worldUnitMM = TextValues::number(doc.variable("WORLDUNITMM")).value_or(1000);
            return {georeferenced(file.string(), *pixels, *world, unitMM, worldUnitMM, worldOriginOf(doc)), true};
        }
    }
    // Every pixel 10 millimetres wide unless a width is given.
    const double w = width.value_or(10 * double(pixels->first) / unitMM);
    return {placed(file.string(), pixels, origin, w, 0), false};
}

void registerImport() {
    FileImport::registerReader("image", [](const FileImport::ImportRequest& request) {
        const Placed picture = load(request.file, request.reference, {0, 0}, std::nullopt, true);
        Entity entity;
        entity.geometry = picture.geom;
        FileImport::ImportResult result{FileImport::wrapEntities({entity}, true, request.reference), {}};
        result.summary = picture.georeferenced ? "1 image, placed by its world file" : "1 image";
        return result;
    });
}

}  // namespace ImagePlacement
}  // namespace zorva
