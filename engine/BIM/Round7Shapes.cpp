#include "engine/BIM/Round7Shapes.h"

#include "engine/BIM/Triangulator.h"
#include "engine/Geometry/GeometryOps.h"
#include "engine/Geometry/PointLists.h"
#include "engine/Math/Format.h"
#include "engine/BIM/MeshAcc.h"
#include "engine/Model/BIMElement.h"
#include "engine/Model/RoofRecords.h"
#include "engine/Model/SlabRecords.h"
#include "engine/Model/StairRecords.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace zorva::Round7Shapes {

namespace {

double tinSegmentDistance(Vec2 p, Vec2 a, Vec2 b) {
    const Vec2 d = b - a;
    const double len2 = d.dot(d);
    if (len2 < 1e-9) return p.distance(a);
    const double t = std::clamp((p - a).dot(d) / len2, 0.0, 1.0);
    return p.distance(a + d * t);
}

// Riser lines that give a segment: at least two points.
bool sketchUsable(const std::vector<Vec2>& line) { return line.size() >= 2; }

}  // namespace

std::optional<RoofShape> extrusionFaces(const RoofExtrusion& ex) {
    const std::vector<Vec2> footprint = ex.footprint();
    if (footprint.size() != 4) return std::nullopt;
    std::vector<Vec2> profile = ex.profile;
    std::stable_sort(profile.begin(), profile.end(), [](Vec2 a, Vec2 b) { return a.x < b.x; });
    const Vec2 u{std::cos(ex.direction), std::sin(ex.direction)}, v{-std::sin(ex.direction), std::cos(ex.direction)};
    const Vec2 O = ex.origin;
    std::vector<RoofFace> faces;
    for (std::size_t i = 0; i + 1 < profile.size(); ++i) {
        const Vec2 a = profile[i], b = profile[i + 1];
        if (!(b.x - a.x > 1e-9)) continue;
        const double k = (b.y - a.y) / (b.x - a.x);
        faces.push_back({{O + u * a.x, O + u * b.x, O + u * b.x + v * ex.depth, O + u * a.x + v * ex.depth}, u * k,
                         a.y - k * (a.x + u.dot(O))});
    }
    if (faces.empty()) return std::nullopt;
    return RoofShape{footprint, footprint, std::move(faces)};
}

std::vector<RoofFace> tinFaces(const std::vector<Vec2>& outline, const std::vector<Vec3>& points) {
    std::vector<Vec2> loop = RG::dedupe(outline, true, 1e-9);
    if (loop.size() < 3) return {};
    if (GeometryOps::signedArea(loop) < 0) std::reverse(loop.begin(), loop.end());
    const BBox2 box(loop);
    const double size = std::max(box.width(), box.height());
    const double tol = size * 1e-7, near = size * 1e-6;
    std::vector<Vec2> verts = loop;
    std::vector<double> heights(loop.size(), 0);
    std::vector<std::array<std::size_t, 3>> tris;
    const auto base = Triangulator::triangulateWithPoints(loop, {});
    for (const auto& t : base.triangles)
        tris.push_back({std::size_t(t[0]), std::size_t(t[1]), std::size_t(t[2])});
    for (const Vec3& P : points) {
        const Vec2 p{P.x, P.y};
        if (!std::isfinite(P.x) || !std::isfinite(P.y) || !std::isfinite(P.z)) continue;
        bool done = false;
        for (std::size_t i = 0; i < verts.size() && !done; ++i)
            if (verts[i].distance(p) <= near) {
                heights[i] = P.z;
                done = true;
            }
        if (done) continue;
        auto contains = [&](const std::array<std::size_t, 3>& t) {
            bool inside = false;
            for (int e = 0; e < 3; ++e) {
                const Vec2 a = verts[t[e]], b = verts[t[(e + 1) % 3]];
                if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x) inside = !inside;
            }
            if (inside) return true;
            for (int e = 0; e < 3; ++e)
                if (tinSegmentDistance(p, verts[t[e]], verts[t[(e + 1) % 3]]) <= near) return true;
            return false;
        };
        bool any = false;
        for (const auto& t : tris) any = any || contains(t);
        if (!any) continue;
        const std::size_t k = verts.size();
        verts.push_back(p);
        heights.push_back(P.z);
        std::vector<std::array<std::size_t, 3>> next;
        for (const auto& t : tris) {
            if (!contains(t)) {
                next.push_back(t);
                continue;
            }
            for (int e = 0; e < 3; ++e) {
                const Vec2 s = verts[t[e]], en = verts[t[(e + 1) % 3]];
                const double L = s.distance(en);
                if (std::fabs((en - s).cross(p - s)) <= tol * std::max(1.0, L)) continue;
                next.push_back({t[e], t[(e + 1) % 3], k});
            }
        }
        tris = std::move(next);
    }
    std::vector<RoofFace> out;
    for (const auto& t : tris) {
        const Vec3 A{verts[t[0]].x, verts[t[0]].y, heights[t[0]]};
        const Vec3 B{verts[t[1]].x, verts[t[1]].y, heights[t[1]]};
        const Vec3 C{verts[t[2]].x, verts[t[2]].y, heights[t[2]]};
        const Vec3 n = (B - A).cross(C - A);
        if (!(std::fabs(n.z) > 1e-12)) continue;
        std::vector<Vec2> poly{verts[t[0]], verts[t[1]], verts[t[2]]};
        if (GeometryOps::signedArea(poly) < 0) std::reverse(poly.begin(), poly.end());
        const Vec2 grad{-n.x / n.z, -n.y / n.z};
        out.push_back({std::move(poly), grad, A.z - grad.dot(Vec2{A.x, A.y})});
    }
    return out;
}

std::vector<Vec2> slabOutline(const SlabGeom& slab) {
    std::vector<Vec2> loop = RG::dedupe(slab.boundary, true, 1e-9);
    if (GeometryOps::signedArea(loop) < 0) std::reverse(loop.begin(), loop.end());
    return loop;
}

std::vector<SlabEdgeStrip> edgeStrips(const std::vector<Vec2>& outline, const SlabEdge& edge) {
    const auto n = static_cast<std::int64_t>(outline.size());
    std::vector<SlabEdgeStrip> out;
    if (n < 1) return out;
    std::vector<std::int64_t> covered;
    if (edge.edge < 0) {
        for (std::int64_t i = 0; i < n; ++i) covered.push_back(i);
    } else {
        covered.push_back(((edge.edge % n) + n) % n);
    }
    for (std::int64_t i : covered) {
        const Vec2 a = outline[std::size_t(i)], b = outline[std::size_t((i + 1) % n)];
        const Vec2 d = b - a;
        const double len = d.length();
        out.push_back({a, b, len < 1e-9 ? Vec2{0, 0} : Vec2{-d.y, d.x} / len});
    }
    return out;
}

std::vector<std::vector<Vec2>> slabEdgePlan(const SlabGeom& slab) {
    std::vector<std::vector<Vec2>> out;
    if (!slab.edges || slab.edges->empty()) return out;
    const auto outline = slabOutline(slab);
    if (outline.size() < 3) return out;
    for (const SlabEdge& edge : *slab.edges) {
        const double s = edge.kind == "fascia" ? -1 : 1, w = edge.width;
        for (const auto& st : edgeStrips(outline, edge))
            out.push_back({st.a, st.b, st.b + st.normal * (s * w), st.a + st.normal * (s * w)});
    }
    return out;
}

std::vector<MeshGroup> slabEdgeGroups(const BIMElement& e, const SlabGeom& slab, double elev) {
    std::vector<MeshGroup> out;
    if (!slab.edges || slab.edges->empty()) return out;
    const auto outline = slabOutline(slab);
    if (outline.size() < 3) return out;
    for (const SlabEdge& edge : *slab.edges) {
        MeshAcc acc;
        const bool fascia = edge.kind == "fascia";
        for (const auto& st : edgeStrips(outline, edge)) {
            double top = slab.topOffset;
            if (std::fabs(slab.slope) > 1e-9) {
                const Vec2 o = slab.slopeOrigin ? *slab.slopeOrigin : slab.boundary.front();
                const Vec2 m = (st.a + st.b) / 2;
                top = slab.topOffset + std::tan(slab.slope * kPi / 180) *
                                           (m - o).dot(Vec2{std::cos(slab.slopeDirection), std::sin(slab.slopeDirection)});
            }
            top += elev;
            const double z0 = fascia ? top - edge.height : top, z1 = fascia ? top : top + edge.height;
            const Vec2 off = st.normal * (fascia ? -edge.width : edge.width);
            acc.prism({st.a, st.b, st.b + off, st.a + off}, {}, z0, z1, false, true);
        }
        if (auto g = std::move(acc).group(e.id, "slabEdge", edge.material.value_or(e.material.value_or("Concrete"))))
            out.push_back(std::move(*g));
    }
    return out;
}

std::optional<StairLayout> sketchLayout(const std::vector<std::vector<Vec2>>& risers) {
    std::vector<const std::vector<Vec2>*> kept;
    for (const auto& line : risers)
        if (sketchUsable(line) && line[0].distance(line[1]) > 1e-9) kept.push_back(&line);
    if (kept.size() < 2) return std::nullopt;
    StairLayout layout;
    for (std::size_t j = 0; j + 1 < kept.size(); ++j) {
        const Vec2 a = (*kept[j])[0], b = (*kept[j])[1];
        std::vector<Vec2> s = *kept[j + 1];
        if ((s[1] - s[0]).dot(b - a) < 0) std::reverse(s.begin(), s.end());
        const Vec2 c = s[0], d = s[1];
        std::vector<Vec2> poly{a, b, d, c};
        if (GeometryOps::signedArea(poly) < 0) poly = {c, d, b, a};
        layout.treads.push_back({std::move(poly), std::int64_t(j + 1), false, false});
    }
    for (const auto* line : kept) layout.walkLine.push_back(((*line)[0] + (*line)[1]) / 2);
    return layout;
}

std::vector<double> goings(const std::vector<std::vector<Vec2>>& risers) {
    // A hand-edited line of fewer than two points is no riser: skipped, as
    // the layout skips it, instead of reading past its end.
    std::vector<Vec2> mids;
    for (const auto& line : risers)
        if (sketchUsable(line)) mids.push_back((line[0] + line[1]) / 2);
    std::vector<double> out;
    for (std::size_t i = 0; i + 1 < mids.size(); ++i) out.push_back(mids[i].distance(mids[i + 1]));
    return out;
}

std::vector<std::string> check(const StairGeom& stair, Units units, double maxRiser, double minGoing) {
    std::size_t count = 0;
    if (stair.sketchRisers)
        for (const auto& line : *stair.sketchRisers) count += sketchUsable(line);
    if (count < 2) return {"The sketch needs at least two risers."};
    const double k = mm(units);
    const double R = stair.totalRise / double(count) * k;
    std::vector<double> G = goings(*stair.sketchRisers);
    for (double& g : G) g *= k;
    std::vector<std::string> out;
    if (R > maxRiser + 1e-9) out.push_back("Riser " + fmt(R, 1) + " mm exceeds " + fmt(maxRiser, 4) + " mm.");
    if (!G.empty()) {
        const double lo = *std::min_element(G.begin(), G.end()), hi = *std::max_element(G.begin(), G.end());
        if (lo < minGoing - 1e-9) out.push_back("Going " + fmt(lo, 1) + " mm is below " + fmt(minGoing, 4) + " mm.");
        for (double g : G)
            if (2 * R + g < 550 || 2 * R + g > 700) {
                out.push_back("2R+G = " + fmt(2 * R + g, 1) + " mm is outside 550–700 mm.");
                break;
            }
        if (hi - lo > 5) out.push_back("Goings vary by " + fmt(hi - lo, 1) + " mm on the walking line.");
    }
    return out;
}

}  // namespace zorva::Round7Shapes
