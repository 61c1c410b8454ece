// DGN V7 reading and writing. Both sides share the two number encodings
// (int32 as high word first, VAX D-floating) and the element header:
//
//   0     level (bits 0-5)          1  type (bits 0-6), deleted (bit 7)
//   2-3   words to follow (u16)     4-33 range, graphic group, attributes
//   34    weight << 3 | style       35 colour index       36... body
//
// The reader never trusts a length: an element ends the walk when it would
// run past the file, and every body read stays inside its own element.

#include "engine/IO/DGN.h"

#include "engine/Geometry/GeometryOps.h"
#include "engine/IO/DxfExtras.h"
#include "engine/IO/ExportDispatch.h"
#include "engine/IO/FormatDetection.h"
#include "engine/IO/ImportDispatch.h"
#include "engine/Math/AtomicWrite.h"
#include "engine/Math/TextCase.h"
#include "engine/Math/TextValues.h"
#include "engine/Math/Utf8.h"
#include "engine/Model/Document.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <map>
#include <optional>
#include <set>

namespace zorva::DGN {

namespace {

constexpr std::size_t kDgnControlBlockSize = 1536;
constexpr double kDgnAngleUnitsPerDegree = 360000;  // angles are stored in 1/360000 degree
constexpr double kDgnFullTurn = 360 * kDgnAngleUnitsPerDegree;

unsigned dgnByte(std::string_view bytes, std::size_t i) { return static_cast<unsigned char>(bytes[i]); }

// Two little-endian 16-bit words, the more significant first.
std::uint32_t dgnWords32(std::string_view bytes, std::size_t offset) {
    return std::uint32_t(dgnByte(bytes, offset + 2)) | std::uint32_t(dgnByte(bytes, offset + 3)) << 8 |
           std::uint32_t(dgnByte(bytes, offset)) << 16 | std::uint32_t(dgnByte(bytes, offset + 1)) << 24;
}

void putDgnWords32(std::uint32_t v, std::string& out) {
    out += char((v >> 16) & 255);
    out += char((v >> 24) & 255);
    out += char(v & 255);
    out += char((v >> 8) & 255);
}

// ---- reading -------------------------------------------------------------------

double millimetresPerMasterUnit(const std::string& name) {
    const std::string lower = TextCase::lower(name);
    if (lower == "m" || lower == "mu") return 1000;
    if (lower == "mm") return 1;
    if (lower == "cm") return 10;
    if (lower == "ft" || lower == "'") return 304.8;
    if (lower == "in" || lower == "\"") return 25.4;
    if (lower == "km") return 1000000;
    return 1;
}

// How UORs of this file become millimetres.
struct DgnFrame {
    double scale = 1;  // master units per UOR
    double originX = 0;
    double originY = 0;  // master units
    double unit = 1;     // millimetres per master unit
    std::size_t pointSize = 8;
    bool is3D = false;

    Vec2 point(std::string_view element, std::size_t offset) const {
        return {(double(int32(element, offset)) * scale - originX) * unit,
                (double(int32(element, offset + 4)) * scale - originY) * unit};
    }
    double length(double uors) const { return uors * scale * unit; }
};

double dgnRadians(std::int32_t angle) { return double(angle) / kDgnAngleUnitsPerDegree * kPi / 180; }

// The points of a line string, shape or curve, or nothing when the element
// is too short for its count.
std::optional<std::vector<Vec2>> dgnPoints(std::string_view element, const DgnFrame& frame) {
    if (element.size() < 38) return std::nullopt;
    const std::size_t count = dgnByte(element, 36) | dgnByte(element, 37) << 8;
    if (count < 2 || 38 + count * frame.pointSize > element.size()) return std::nullopt;
    std::vector<Vec2> points;
    points.reserve(count);
    for (std::size_t i = 0; i < count; ++i) points.push_back(frame.point(element, 38 + i * frame.pointSize));
    return points;
}

double dgnCircleTolerance(double a) { return a <= 1 ? 1e-9 : a * 1e-9; }

std::optional<Geometry> dgnEllipse(std::string_view element, const DgnFrame& frame) {
    if (frame.is3D || element.size() < 72) return std::nullopt;
    const double a = frame.length(vax(element, 36));
    const double b = frame.length(vax(element, 44));
    const double r = dgnRadians(int32(element, 52));
    const Vec2 centre{(vax(element, 56) * frame.scale - frame.originX) * frame.unit,
                      (vax(element, 64) * frame.scale - frame.originY) * frame.unit};
    if (std::abs(a - b) < dgnCircleTolerance(a)) return Geometry(CircleGeom{centre, a});
    return Geometry(EllipseGeom{centre, Vec2{std::cos(r), std::sin(r)} * a, a > 0 ? b / a : 1, 0, kTwoPi});
}

std::optional<Geometry> dgnArc(std::string_view element, const DgnFrame& frame) {
    if (frame.is3D || element.size() < 80) return std::nullopt;
    const double start = dgnRadians(int32(element, 36));
    // The sweep is sign and magnitude, not two's complement; 0 is a full turn.
    const std::uint32_t word = dgnWords32(element, 40);
    double sweep = double(word & 0x7FFFFFFFu) / kDgnAngleUnitsPerDegree * kPi / 180;
    if (word & 0x80000000u) sweep = -sweep;
    if (sweep == 0) sweep = kTwoPi;
    const double a = frame.length(vax(element, 44));
    const double b = frame.length(vax(element, 52));
    const double rho = dgnRadians(int32(element, 60));
    const Vec2 centre{(vax(element, 64) * frame.scale - frame.originX) * frame.unit,
                      (vax(element, 72) * frame.scale - frame.originY) * frame.unit};
    if (std::abs(a - b) < dgnCircleTolerance(a)) {
        const double from = start + rho;
        return sweep >= 0 ? Geometry(ArcGeom{centre, a, from, from + sweep})
                          : Geometry(ArcGeom{centre, a, from + sweep, from});
    }
    return Geometry(
        EllipseGeom{centre, Vec2{std::cos(rho), std::sin(rho)} * a, a > 0 ? b / a : 1, start, start + sweep});
}

std::optional<Geometry> dgnText(std::string_view element, const DgnFrame& frame) {
    if (frame.is3D || element.size() < 60) return std::nullopt;
    TextGeom text;
    text.height = std::max(1e-6, frame.length(double(int32(element, 42)) * 6 / 1000));
    text.rotation = dgnRadians(int32(element, 46));
    text.position = frame.point(element, 50);
    // The count byte may claim more characters than the element holds.
    const std::size_t end = std::min<std::size_t>(60 + dgnByte(element, 58), element.size());
    for (std::size_t i = 60; i < end; ++i) Utf8::append(text.content, char32_t(dgnByte(element, i)));
    text.style = "Standard";
    return Geometry(std::move(text));
}

std::optional<Geometry> dgnGeometry(std::string_view element, unsigned type, const DgnFrame& frame) {
    switch (type) {
        case 3:
            if (element.size() < 36 + 2 * frame.pointSize) return std::nullopt;
            return Geometry(LineGeom{frame.point(element, 36), frame.point(element, 36 + frame.pointSize)});
        case 4:
        case 6: {
            auto points = dgnPoints(element, frame);
            if (!points) return std::nullopt;
            const bool closed = type == 6;
            if (closed && points->size() >= 4 && points->back().distance(points->front()) < 1e-9)
                points->pop_back();
            return Geometry(PolylineGeom::fromPoints(*points, closed));
        }
        case 11: {
            auto points = dgnPoints(element, frame);
            if (!points) return std::nullopt;
            // The first two and last two points of a longer curve are its end tangents.
            if (points->size() >= 5) points = std::vector<Vec2>(points->begin() + 2, points->end() - 2);
            SplineGeom spline;
            spline.degree = 3;
            spline.fitPoints = std::move(*points);
            return Geometry(std::move(spline));
        }
        case 15: return dgnEllipse(element, frame);
        case 16: return dgnArc(element, frame);
        case 17: return dgnText(element, frame);
        default: return std::nullopt;
    }
}

Entity dgnEntity(std::string_view element, Geometry geometry) {
    Entity entity;
    entity.layer = "LEVEL " + std::to_string(dgnByte(element, 0) & 0x3F);
    const unsigned colour = dgnByte(element, 35);
    entity.color = colour == 0 ? ColorRef::byLayer() : ColorRef::aci(int(colour));
    const unsigned weight = dgnByte(element, 34) >> 3;
    if (weight != 0) entity.lineweight = 0.13 * double(weight + 1);
    entity.geometry = std::move(geometry);
    return entity;
}

DgnFrame dgnFrame(std::string_view bytes, std::string& masterUnit) {
    // Counts multiply in double: two large int32 counts overflow any integer.
    const double subunits = std::max<std::int32_t>(int32(bytes, 1112), 1);
    const double uors = std::max<std::int32_t>(int32(bytes, 1116), 1);
    for (std::size_t i = 1120; i < 1122; ++i)
        if (const unsigned c = dgnByte(bytes, i); c >= 0x20 && c <= 0x7E) masterUnit += char(c);
    masterUnit = std::string(TextValues::trim(masterUnit));
    DgnFrame frame;
    frame.scale = 1 / (subunits * uors);
    frame.is3D = (dgnByte(bytes, 1214) & 0x40) != 0;
    frame.pointSize = frame.is3D ? 12 : 8;
    frame.originX = vax(bytes, 1240) * frame.scale;
    frame.originY = vax(bytes, 1248) * frame.scale;
    frame.unit = millimetresPerMasterUnit(masterUnit);
    return frame;
}

// ---- writing -------------------------------------------------------------------

// A UOR count or angle word: half away from zero, clamped to what an int32
// field holds; NaN (no meaningful value) writes 0.
std::int64_t dgnRounded(double v) {
    if (std::isnan(v)) return 0;
    return std::int64_t(std::clamp(std::round(v), -2147483647.0, 2147483646.0));
}

// Angles reduce modulo a full turn first, so any finite angle has a word.
std::int64_t dgnAngleWord(double radians) {
    return dgnRounded(std::fmod(radians, kTwoPi) * 180 / kPi * kDgnAngleUnitsPerDegree);
}

double dgnUorsPerUnit(Units units) {
    switch (units) {
        case Units::millimeters: return 10;
        case Units::centimeters: return 100;
        case Units::meters: return 10000;
        case Units::inches: return 254;
        case Units::feet: return 3048;
    }
    return 10;
}

int dgnColourIndex(const ColorRef& colour) {
    int index = 0;
    if (const auto* aci = colour.asAci())
        index = aci->index;
    else if (const auto* rgb = colour.asRgb())
        index = DXFColors::nearest(RGBA{rgb->r / 255.0, rgb->g / 255.0, rgb->b / 255.0, 1});
    return std::clamp(index, 0, 255);
}

int dgnWeightCode(const std::optional<double>& lineweight) {
    if (!lineweight || !std::isfinite(*lineweight)) return 0;
    return int(std::clamp(std::trunc((*lineweight - 0.13) / 0.13 + 0.5), 0.0, 31.0));
}

struct DgnWriter {
    std::string out;
    double s = 10;  // UORs per drawing unit
    int level = 1;
    int weight = 0;
    int colour = 0;

    void points(const std::vector<Vec2>& list, std::string& body) const {
        for (Vec2 p : list) {
            putInt32(dgnRounded(p.x * s), body);
            putInt32(dgnRounded(p.y * s), body);
        }
    }

    void element(int type, const BBox2& box, std::string body) {
        if (body.size() % 2 != 0) body += '\0';
        const std::int64_t words = std::int64_t(36 + body.size()) / 2 - 2;
        out += char(level);
        out += char(type);
        putU16(words, out);
        for (double v : {box.min.x * s, box.min.y * s, 0.0, box.max.x * s, box.max.y * s, 0.0})
            putDgnWords32(std::uint32_t(dgnRounded(v)) ^ 0x80000000u, out);  // range words are offset binary
        putU16(0, out);          // graphic group
        putU16(words - 14, out);  // attribute index
        putU16(0, out);           // properties
        out += char(weight * 8);
        out += char(colour);
        out += body;
    }

    void lineString(int type, const std::vector<Vec2>& list, const BBox2& box) {
        std::string body;
        putU16(std::int64_t(list.size()), body);
        points(list, body);
        element(type, box, std::move(body));
    }

    // Line strings of at most 101 points, each starting where the last ended.
    void pieces(const std::vector<Vec2>& list) {
        const std::size_t n = list.size();
        for (std::size_t start = 0; start + 1 < n;) {
            const std::size_t end = std::min(start + 100, n - 1);
            const std::vector<Vec2> piece(list.begin() + std::ptrdiff_t(start), list.begin() + std::ptrdiff_t(end) + 1);
            lineString(4, piece, BBox2(piece));
            start = end;
        }
    }

    void tessellated(const Geometry& geometry, const ZorvaDocument& doc) {
        for (const PointRun& run : GeometryOps::tessellate(geometry, &doc, 0))
            if (run.size() >= 2) pieces(run);
    }

    void polyline(const PolylineGeom& poly, const Geometry& geometry, const ZorvaDocument& doc) {
        const bool straight = std::all_of(poly.vertices.begin(), poly.vertices.end(),
                                          [](const PolyVertex& v) { return std::abs(v.bulge) < 1e-12; });
        if (!straight) return tessellated(geometry, doc);
        std::vector<Vec2> list;
        list.reserve(poly.vertices.size() + 1);
        for (const PolyVertex& v : poly.vertices) list.push_back(v.p);
        if (poly.closed && !list.empty()) list.push_back(list.front());
        if (list.size() < 2) return;  // no element reads back from fewer points
        if (list.size() <= 101)
            lineString(poly.closed && list.size() >= 4 ? 6 : 4, list, GeometryOps::bounds(geometry, &doc));
        else
            pieces(list);
    }

    void ellipseBody(double major, double minor, double rotation, Vec2 centre, const Geometry& geometry,
                     const ZorvaDocument& doc) {
        std::string body;
        putVax(major * s, body);
        putVax(minor * s, body);
        putInt32(dgnAngleWord(rotation), body);
        putVax(centre.x * s, body);
        putVax(centre.y * s, body);
        element(15, GeometryOps::bounds(geometry, &doc), std::move(body));
    }

    void text(const TextGeom& t, const Geometry& geometry, const ZorvaDocument& doc) {
        std::string chars;
        for (char32_t c : Utf8::codePoints(t.content)) {
            if (chars.size() == 255) break;
            chars += c == U'\n' ? ' ' : c > 255 ? '?' : char(c);
        }
        std::string body;
        body += '\0';  // font
        body += '\2';  // justification
        const std::int64_t multiplier = dgnRounded(t.height * s * 1000 / 6);
        putInt32(multiplier, body);  // length multiplier
        putInt32(multiplier, body);  // height multiplier
        putInt32(dgnAngleWord(t.rotation), body);
        points({t.position}, body);
        body += char(chars.size());
        body += '\0';
        body += chars;
        element(17, GeometryOps::bounds(geometry, &doc), std::move(body));
    }

    void entity(const Geometry& geometry, const ZorvaDocument& doc) {
        if (const auto* line = geometry.as<LineGeom>()) {
            std::string body;
            points({line->a, line->b}, body);
            element(3, GeometryOps::bounds(geometry, &doc), std::move(body));
        } else if (const auto* circle = geometry.as<CircleGeom>()) {
            ellipseBody(circle->radius, circle->radius, 0, circle->center, geometry, doc);
        } else if (const auto* arc = geometry.as<ArcGeom>()) {
            double sweep = std::fmod(arc->end - arc->start, kTwoPi);
            if (sweep < 0) sweep += kTwoPi;
            std::string body;
            putInt32(dgnAngleWord(arc->start), body);
            putInt32(sweep < 1e-9 ? std::int64_t(kDgnFullTurn) : dgnRounded(sweep * 180 / kPi * kDgnAngleUnitsPerDegree),
                     body);
            putVax(arc->radius * s, body);
            putVax(arc->radius * s, body);
            putInt32(0, body);
            putVax(arc->center.x * s, body);
            putVax(arc->center.y * s, body);
            element(16, GeometryOps::bounds(geometry, &doc), std::move(body));
        } else if (const auto* ellipse = geometry.as<EllipseGeom>()) {
            double sweep = std::fmod(ellipse->end - ellipse->start, kTwoPi);
            if (sweep < 0) sweep += kTwoPi;
            const bool full = sweep < 1e-9 || std::abs(ellipse->end - ellipse->start - kTwoPi) < 1e-9;
            if (!full) return tessellated(geometry, doc);
            const double major = ellipse->majorAxis.length();
            ellipseBody(major, ellipse->ratio * major, std::atan2(ellipse->majorAxis.y, ellipse->majorAxis.x),
                        ellipse->center, geometry, doc);
        } else if (const auto* poly = geometry.as<PolylineGeom>()) {
            polyline(*poly, geometry, doc);
        } else if (geometry.as<SplineGeom>()) {
            tessellated(geometry, doc);
        } else if (const auto* t = geometry.as<TextGeom>()) {
            text(*t, geometry, doc);
        }
    }
};

void putDgnControlBlock(std::string& out) {
    std::string block(kDgnControlBlockSize, '\0');
    block[0] = 0x08;  // level 8, type 9 (control block), 766 words to follow
    block[1] = 0x09;
    block[2] = char(0xFE);
    block[3] = 0x02;
    std::string units;
    putInt32(1000, units);  // subunits (millimetres) per master unit (metre)
    putInt32(10, units);    // UORs per subunit
    units += "m mm";        // master and subunit names, two bytes each
    block.replace(1112, units.size(), units);
    out += block;  // byte 1214 stays 0: a 2D file; the global origin stays 0
}

}  // namespace

std::int32_t int32(std::string_view bytes, std::size_t offset) {
    return static_cast<std::int32_t>(dgnWords32(bytes, offset));
}

double vax(std::string_view bytes, std::size_t offset) {
    const std::uint32_t hi = dgnWords32(bytes, offset);
    const std::uint32_t lo = dgnWords32(bytes, offset + 4);
    const std::uint32_t exponent = (hi >> 23) & 0xFF;
    // VAX D has an 8-bit exponent with bias 129 and three more mantissa
    // bits than fit an IEEE double; the lost bits stay as a sticky bit.
    const std::uint32_t high = (hi & 0x80000000u) | (exponent == 0 ? 0 : (exponent + 894) << 20) | ((hi >> 3) & 0xFFFFF);
    const std::uint32_t low = (lo >> 3) | ((hi & 7) << 29) | ((lo & 7) != 0 ? 1 : 0);
    return std::bit_cast<double>(std::uint64_t(high) << 32 | low);
}

void putU16(std::int64_t value, std::string& out) {
    out += char(value & 255);
    out += char((value >> 8) & 255);
}

void putInt32(std::int64_t value, std::string& out) { putDgnWords32(std::uint32_t(value & 0xFFFFFFFF), out); }

void putVax(double value, std::string& out) {
    if (value == 0) {
        out.append(8, '\0');
        return;
    }
    const std::uint64_t bits = std::bit_cast<std::uint64_t>(value);
    const std::uint32_t hi = std::uint32_t(bits >> 32);
    const std::uint32_t lo = std::uint32_t(bits);
    const std::uint32_t e = (hi >> 20) & 0x7FF;
    // Below the VAX range the mantissa stays under the smallest exponent;
    // above it the exponent saturates.
    const std::uint32_t x = e == 0 ? 0 : e >= 1149 ? 255 : std::max<std::uint32_t>(e, 895) - 894;
    putDgnWords32((hi & 0x80000000u) | x << 23 | (hi & 0xFFFFF) << 3 | lo >> 29, out);
    putDgnWords32(lo << 3, out);
}

ReadResult read(std::string_view bytes) {
    if (bytes.size() < 4) throw DGNError("Empty DGN file.");
    if (bytes.size() < kDgnControlBlockSize || (dgnByte(bytes, 1) & 0x7F) != 9) {
        if (bytes.size() >= 9 && bytes.substr(0, 8) == std::string_view("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8))
            throw DGNError("This is a DGN V8 file (OLE container): save it as V7 or DWG/DXF from MicroStation.");
        throw DGNError("Not a DGN V7 design file.");
    }
    ReadResult result;
    const DgnFrame frame = dgnFrame(bytes, result.masterUnit);
    result.is3D = frame.is3D;

    // Every step keeps p + 4 <= size, so the header bytes are always there.
    for (std::size_t p = 0;;) {
        if (dgnByte(bytes, p) == 0xFF && dgnByte(bytes, p + 1) == 0xFF) break;
        const std::size_t size = 4 + 2 * std::size_t(dgnByte(bytes, p + 2) | dgnByte(bytes, p + 3) << 8);
        if (p + size > bytes.size()) break;
        const unsigned type = dgnByte(bytes, p + 1) & 0x7F;
        const bool deleted = (dgnByte(bytes, p + 1) & 0x80) != 0;
        if (type != 8 && type != 9 && type != 10 && size >= 36 && !deleted) {
            const std::string_view element = bytes.substr(p, size);
            if (auto geometry = dgnGeometry(element, type, frame))
                result.entities.push_back(dgnEntity(element, std::move(*geometry)));
        }
        if (p + size + 4 > bytes.size()) break;
        p += size;
    }
    if (result.entities.empty()) throw DGNError("The DGN file has no supported 2D elements.");
    return result;
}

std::string write(const ZorvaDocument& doc) {
    DgnWriter writer;
    writer.s = dgnUorsPerUnit(doc.units);
    putDgnControlBlock(writer.out);

    // Layers that differ only in case share the level of the first of them.
    std::map<std::string, int> levels;
    std::set<std::string> writable;
    int index = 0;
    for (const Layer& layer : doc.layers) {
        const std::string key = TextCase::lower(layer.name);
        levels.try_emplace(key, index % 63 + 1);
        ++index;
        if (layer.visible && !layer.frozen) writable.insert(key);
    }

    for (const Entity& entity : doc.entities) {
        const std::string key = TextCase::lower(entity.layer);
        if (!writable.contains(key)) continue;
        writer.level = levels.at(key);
        writer.colour = dgnColourIndex(entity.color);
        writer.weight = dgnWeightCode(entity.lineweight);
        writer.entity(entity.geometry, doc);
    }
    writer.out += "\xFF\xFF";
    return std::move(writer.out);
}

void registerFormats() {
    FileImport::registerReader("dgn", [](const FileImport::ImportRequest& request) {
        ReadResult read = DGN::read(FileImport::readBytes(request.file));
        const std::size_t count = read.entities.size();
        FileImport::ImportResult result{FileImport::wrapEntities(std::move(read.entities), false, request.reference), {}};
        result.summary = std::to_string(count) + " DGN elements" + (read.is3D ? " (3D file, Z dropped)" : "");
        return result;
    });
    FileImport::registerExporter("dgn", [](const ZorvaDocument& doc, const std::filesystem::path& target,
                                           const std::string&) { AtomicWrite::writeFile(target, write(doc)); });
}

}  // namespace zorva::DGN
