#include "engine/BIM/Triangulator.h"
#include "engine/Geometry/GeometryOps.h"
#include "engine/Geometry/PointLists.h"
#include "engine/Model/Solid.h"
#include "engine/Modeling/MeshTools.h"
#include "engine/Modeling/SolidOps.h"

#include <algorithm>
#include <cmath>

namespace zorva::SolidOps {

std::string_view OpError::description(Kind kind) {
    switch (kind) {
    case Kind::unsupported: return "Only boxes, extrusions and mesh solids can be edited this way.";
    case Kind::radiusTooLarge: return "The radius or distance is too large for this solid.";
    case Kind::invalidProfile: return "The solid's profile is degenerate or self-intersecting.";
    case Kind::tooLarge: return "The result would have too many triangles.";
    }
    return "";
}

OpError::OpError(Kind kind) : std::runtime_error(std::string(description(kind))), kind_(kind) {}

namespace {

// The end cap of a section: counter-clockwise in plan facing up, clockwise
// facing down; nothing for a degenerate outline.
void loftCap(const Section& section, bool up, TriangleSoup& soup) {
    const std::vector<Vec2> outline = RG::dedupe(section.pts, true, 1e-9);
    if (outline.size() < 3 || !(std::fabs(GeometryOps::signedArea(outline)) > 1e-12)) return;
    for (auto [i, j, k] : Triangulator::triangulateWithPoints(outline, {}).triangles) {
        const Vec2 pi = outline[std::size_t(i)];
        const bool ccw = (outline[std::size_t(j)] - pi).cross(outline[std::size_t(k)] - pi) > 0;
        if (ccw != up) std::swap(j, k);
        auto at = [&](int n) { return Vec3{outline[std::size_t(n)].x, outline[std::size_t(n)].y, section.z}; };
        soup.push_back({at(i), at(j), at(k)});
    }
}

}  // namespace

SolidGeom closedLoft(const std::vector<Section>& sections) {
    if (sections.size() < 2 || sections.front().pts.size() < 3) throw OpError(OpError::Kind::invalidProfile);
    const std::size_t n = sections.front().pts.size();
    for (const Section& s : sections)
        if (s.pts.size() != n) throw OpError(OpError::Kind::invalidProfile);
    TriangleSoup soup;
    soup.reserve((sections.size() - 1) * n * 2 + 2 * n);
    for (std::size_t s = 0; s + 1 < sections.size(); ++s) {
        const Section &A = sections[s], &B = sections[s + 1];
        auto a = [&](std::size_t j) { return Vec3{A.pts[j].x, A.pts[j].y, A.z}; };
        auto b = [&](std::size_t j) { return Vec3{B.pts[j].x, B.pts[j].y, B.z}; };
        for (std::size_t j = 0; j < n; ++j) {
            const std::size_t k = (j + 1) % n;
            soup.push_back({a(j), a(k), b(k)});
            soup.push_back({a(j), b(k), b(j)});
        }
    }
    loftCap(sections.front(), false, soup);
    loftCap(sections.back(), true, soup);
    double m = 0;
    for (const Section& s : sections)
        for (Vec2 p : s.pts) m = std::max({m, std::fabs(p.x), std::fabs(p.y)});
    return MeshTools::solid(soup, std::max(1.0, m + std::fabs(sections.back().z)) * 1e-9);
}

}  // namespace zorva::SolidOps
