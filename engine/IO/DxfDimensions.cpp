// DIMENSION records to the drawing's own dimensions: kind, defining points,
// rotation, text override and style; the drawing draws the rest from the
// style. The dimension's picture block is used only when the defining points
// the kind needs are missing: then the block comes in as a plain insert.

#include "engine/IO/DxfReaderState.h"
#include "engine/IO/DxfText.h"
#include "engine/Math/TextCase.h"
#include "engine/Model/Styles.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace zorva::DXFReader {

namespace {

double dimCross(Vec2 a, Vec2 b) { return a.x * b.y - a.y * b.x; }
double dimDistance(Vec2 a, Vec2 b) { return std::hypot(a.x - b.x, a.y - b.y); }

// The two-line angular dimension: vertex, the far point of each line, and
// the point on the arc; nothing for parallel lines.
std::optional<std::vector<Vec2>> dimTwoLineAngle(Vec2 p13, Vec2 p14, Vec2 p15, Vec2 p10, Vec2 p16) {
    const Vec2 d1 = p14 - p13, d2 = p10 - p15;
    const double denominator = dimCross(d1, d2);
    if (std::fabs(denominator) < 1e-12) return std::nullopt;
    const double t = dimCross(p15 - p13, d2) / denominator;
    const Vec2 c = p13 + d1 * t;
    const Vec2 a = dimDistance(p13, c) > dimDistance(p14, c) ? p13 : p14;
    const Vec2 b = dimDistance(p15, c) > dimDistance(p10, c) ? p15 : p10;
    return std::vector<Vec2>{c, a, b, p16};
}

}  // namespace

std::vector<Geometry> Reader::dimension(const DXFRecord& record) {
    const std::int64_t flags = record.integer(70);
    const std::int64_t type = flags & 7;
    const auto p10 = record.v2(10), p11 = record.v2(11), p13 = record.v2(13), p14 = record.v2(14),
               p15 = record.v2(15), p16 = record.v2(16);

    DimensionGeom d;
    if (const DXFPair* text = record.first(1); text && !text->value().empty() && text->value() != "<>")
        d.textOverride = stripMText(text->value());
    const DXFPair* stylePair = record.first(3);
    d.style = stylePair ? std::string(dxfTrim(stylePair->value())) : std::string("Standard");
    const bool known = dimStyleNames.contains(TextCase::lower(d.style)) ||
                       std::any_of(doc.dimStyles->begin(), doc.dimStyles->end(),
                                   [&](const DimStyle& s) { return s.name == d.style; });
    if (!known) d.style = "Standard";

    bool built = false;
    switch (type) {
    case 0:
    case 1:
        if (p13 && p14 && p10) {
            d.kind = type == 0 ? DimKind::linear : DimKind::aligned;
            d.points = {*p13, *p14, *p10};
            if (type == 0) d.rotation = record.d(50).value_or(0.0) * kDxfDegrees;
            built = true;
        }
        break;
    case 2:
        if (p13 && p14 && p15 && p10 && p16)
            if (auto points = dimTwoLineAngle(*p13, *p14, *p15, *p10, *p16)) {
                d.kind = DimKind::angular;
                d.points = std::move(*points);
                built = true;
            }
        break;
    case 3:
        if (p15 && p10) {
            d.kind = DimKind::diameter;
            d.points = {(*p10 + *p15) / 2, *p15, p11.value_or(*p15)};
            built = true;
        }
        break;
    case 4:
        if (p10 && p15) {
            d.kind = DimKind::radius;
            d.points = {*p10, *p15, p11.value_or(*p15)};
            built = true;
        }
        break;
    case 5:
        if (p15 && p13 && p14 && p10) {
            d.kind = DimKind::angular;
            d.points = {*p15, *p13, *p14, *p10};
            built = true;
        }
        break;
    case 6:
        if (p10 && p13 && p14) {
            d.kind = DimKind::ordinate;
            d.points = {*p13, *p14, *p10};
            d.rotation = (flags & 64) ? 0.0 : std::numbers::pi / 2;
            built = true;
        }
        break;
    default: break;
    }
    std::vector<Geometry> out;
    if (built) {
        out.push_back(std::move(d));
        return out;
    }
    const DXFPair* block = record.first(2);
    const std::string_view blockName = block ? dxfTrim(block->value()) : std::string_view();
    if (!blockName.empty()) out.push_back(InsertGeom{std::string(blockName), {0, 0}, {1, 1}, 0, {}});
    return out;
}

}  // namespace zorva::DXFReader
