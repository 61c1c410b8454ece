#include "engine/BIM/Storefronts.h"

#include "engine/Geometry/GeometryOps.h"
#include "engine/Geometry/PointLists.h"
#include "engine/Model/Document.h"

#include <algorithm>
#include <cmath>

namespace zorva {

namespace Storefronts {

std::optional<CurtainWallGeom> make(Vec2 start, Vec2 end, double height, double bay, std::optional<double> transom,
                                    const std::vector<std::int64_t>& doorBays, bool doubleDoor, bool partition) {
    const double length = start.distance(end);
    if (!(length > 1e-6) || !(height > 1e-6) || !(bay > 1e-6)) return std::nullopt;
    // std::round takes halves away from zero; the count is checked as a
    // double before it becomes an integer.
    const double bays = std::round(length / bay);
    if (!(bays <= kMaxBays)) return std::nullopt;
    const auto n = static_cast<std::int64_t>(bays);
    CurtainWallGeom g;
    g.start = start;
    g.end = end;
    g.height = height;
    g.baseOffset = 0;
    g.mullionSize = partition ? 40 : 50;
    const double width = n >= 1 ? length / double(n) : length;
    g.gridU = width;
    g.gridV = 0;
    g.uLines.emplace();
    std::int64_t last = 0, middle = 0;
    if (n >= 2) {
        for (std::int64_t i = 1; i < n; ++i) g.uLines->push_back(double(i) * width);
        last = n - 1;
        middle = n / 2;
    }
    g.vLines.emplace();
    if (transom && 2 * g.mullionSize < *transom && *transom < height - 2 * g.mullionSize) g.vLines->push_back(*transom);
    for (const std::int64_t d : doorBays) {
        const std::int64_t b = d < 0 ? middle : std::min(d, last);
        g.panels[std::to_string(b) + ",0"] = doubleDoor ? "doubledoor" : "door";
    }
    g.mullionProfile = partition ? "rect" : "capped";
    g.borderProfile.reset();
    g.mullionDepth = partition ? 60 : 150;
    return g;
}

}  // namespace Storefronts

namespace WallLoops {

std::vector<std::int64_t> create(const std::vector<Vec2>& corners, const WallGeom& templateWall,
                                 std::optional<std::int64_t> level, const std::optional<std::string>& material,
                                 ZorvaDocument& doc) {
    std::vector<Vec2> ring = RG::dedupe(corners, true, 1e-9);
    if (ring.size() < 3) return {};
    const double area = GeometryOps::signedArea(ring);
    // Coordinates so large that the area overflows make no ring either.
    if (!(std::fabs(area) > 1e-9) || !std::isfinite(area)) return {};
    if (area < 0) std::reverse(ring.begin(), ring.end());

    // Built on a copy, so a document that runs out of ids mid-way is left as it was.
    ZorvaDocument work = doc;
    std::vector<std::int64_t> ids;
    ids.reserve(ring.size());
    for (std::size_t i = 0; i < ring.size(); ++i) {
        WallGeom wall = templateWall;
        wall.start = ring[i];
        wall.end = ring[(i + 1) % ring.size()];
        wall.bulge = 0;
        ids.push_back(work.addElement(std::move(wall), level, std::string("A-WALL"), material.value_or("Plaster")));
    }
    const std::size_t k = ids.size();
    for (std::size_t j = 0; j < k; ++j) {
        const auto index = work.elementIndex(ids[j]);
        if (!index) continue;
        auto& props = work.elements.mut(*index).props;
        props["joinStart"] = std::to_string(ids[(j + k - 1) % k]);
        props["joinEnd"] = std::to_string(ids[(j + 1) % k]);
    }
    doc = std::move(work);
    return ids;
}

std::vector<Vec2> regularPolygon(Vec2 center, std::int64_t sides, double radius, bool inscribed, double rotation) {
    if (sides < 3 || sides > kMaxSides || !(radius > 0)) return {};
    if (!std::isfinite(radius) || !std::isfinite(rotation) || !std::isfinite(center.x) || !std::isfinite(center.y))
        return {};
    const double half = kPi / double(sides);
    const double offset = inscribed ? 0 : half;
    const double r = inscribed ? radius : radius / std::cos(half);
    std::vector<Vec2> out;
    out.reserve(std::size_t(sides));
    for (std::int64_t i = 0; i < sides; ++i) {
        const double a = double(i) * 2 * kPi / double(sides) + (rotation + offset);
        const Vec2 corner = center + Vec2{std::cos(a), std::sin(a)} * r;
        if (!std::isfinite(corner.x) || !std::isfinite(corner.y)) return {};
        out.push_back(corner);
    }
    return out;
}

}  // namespace WallLoops
}  // namespace zorva
