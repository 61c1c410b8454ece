// The candidates each kind of drafting geometry offers to the plan snap, and
// the quick box by which the search passes over objects far from the cursor.
//
// The quick box must hold every candidate and piece that `collect` produces,
// or the search would miss them; it is taken from defining points wherever
// that is exact (lines, arcs by their extreme points, polylines with their
// bulge arcs) and from full bounds only for the few kinds without a cheap
// formula. Block references recurse into their block with a depth limit, so
// a block that inserts itself cannot exhaust the stack.

#include "engine/Geometry/Snap.h"

#include "engine/Geometry/GeometryOps.h"
#include "engine/Model/Document.h"
#include "engine/Model/Solid.h"

#include <cmath>

namespace zorva::Snap {

namespace {

CurvePiece fullCircle(Vec2 center, double radius) {
    CurvePiece p;
    p.isArc = true;
    p.center = center;
    p.radius = radius;
    p.a0 = 0;
    p.sweep = kTwoPi;
    p.p0 = center + Vec2{radius, 0};
    p.p1 = center + Vec2{std::cos(kTwoPi), std::sin(kTwoPi)} * radius;
    return p;
}

Vec2 quadrant(Vec2 c, double r, int k) {
    const double theta = k * kPi / 2;
    return c + Vec2{std::cos(theta), std::sin(theta)} * r;
}

// (x mod 2π) brought into [0, 2π).
double turnRemainder(double x) {
    double r = std::fmod(x, kTwoPi);
    if (r < 0) r += kTwoPi;
    return r;
}

double arcSweep(double s, double e) {
    double sweep = std::fmod(e - s, kTwoPi);
    if (sweep < 0) sweep += kTwoPi;
    if (sweep < 1e-9) sweep = kTwoPi;
    return sweep;
}

CurvePiece arcPiece(const ArcGeom& arc) {
    const double sweep = arcSweep(arc.start, arc.end);
    CurvePiece p;
    p.isArc = true;
    p.center = arc.center;
    p.radius = arc.radius;
    p.a0 = arc.start;
    p.sweep = sweep;
    p.p0 = arc.center + Vec2{std::cos(arc.start), std::sin(arc.start)} * arc.radius;
    p.p1 = arc.center + Vec2{std::cos(arc.start + sweep), std::sin(arc.start + sweep)} * arc.radius;
    return p;
}

Transform2D contentTransform(const InsertGeom& insert, const Block& block) {
    return insert.transform() * Transform2D::translation(-block.basePoint);
}

std::vector<Vec2> dimensionNodes(const DimensionGeom& dim) {
    const std::size_t n = dim.kind == DimKind::angular || dim.kind == DimKind::arcLength ? 4 : 3;
    return {dim.points.begin(), dim.points.begin() + std::ptrdiff_t(std::min(n, dim.points.size()))};
}

void collectArc(const ArcGeom& arc, std::int64_t id, Collector& c) {
    const Vec2 center = arc.center;
    const double r = arc.radius;
    const Vec2 startPt = center + Vec2{std::cos(arc.start), std::sin(arc.start)} * r;
    const Vec2 endPt = center + Vec2{std::cos(arc.end), std::sin(arc.end)} * r;
    c.offer({startPt, endPt}, SnapKind::endpoint, id);
    const double sweep = arcSweep(arc.start, arc.end);
    const double mid = arc.start + sweep / 2;
    c.offer(center + Vec2{std::cos(mid), std::sin(mid)} * r, SnapKind::midpoint, id);
    c.offer(center, SnapKind::center, id);
    const CurvePiece piece = arcPiece(arc);
    if (c.modes.contains(SnapKind::extension)) {
        const double p = piece.param(c.cursor);
        if (p < 0 || p > 1) {
            const double L = c.cursor.distance(center);
            if (std::fabs(L - r) <= c.tol && L > 1e-12) {
                const Vec2 u = L < 1e-9 ? Vec2{} : (c.cursor - center) / L;
                c.offer(center + u * r, SnapKind::extension, id);
            }
        }
    }
    if (c.modes.contains(SnapKind::quadrant))
        for (int k = 0; k < 4; ++k)
            if (turnRemainder(k * kPi / 2 - arc.start) <= sweep) c.offer(quadrant(center, r, k), SnapKind::quadrant, id);
    c.addPieces({piece}, id);
}

void collectEllipse(const EllipseGeom& e, std::int64_t id, Collector& c) {
    c.offer(e.center, SnapKind::center, id);
    double sweep = std::fmod(e.end - e.start, kTwoPi);
    if (sweep < 0) sweep += kTwoPi;
    const bool full = std::fabs(sweep) < 1e-9 || std::fabs(e.end - e.start - kTwoPi) < 1e-9;
    if (full) sweep = kTwoPi;
    if (c.modes.contains(SnapKind::quadrant)) {
        const Vec2 minor = Vec2{-e.majorAxis.y, e.majorAxis.x} * e.ratio;
        for (int i = 0; i < 4; ++i) {
            const double R = i * kPi / 2;
            if (!full && turnRemainder(R - e.start) > sweep) continue;
            c.offer(e.center + e.majorAxis * std::cos(R) + minor * std::sin(R), SnapKind::quadrant, id);
        }
    }
    if (auto path = CurvePath::make(Geometry(e))) c.addPath(*path, id, !full, false);
}

// Image, table and (box-like) solid outlines: every corner of every path as
// an end point, then the pieces.
void collectOutlines(const Geometry& g, std::int64_t id, const ZorvaDocument& doc, Collector& c) {
    for (const CurvePath& path : CurvePath::all(g, &doc, 0)) {
        std::vector<Vec2> corners;
        for (const CurvePiece& p : path.pieces) corners.push_back(p.p0);
        c.offer(corners, SnapKind::endpoint, id);
        c.addPieces(path.pieces, id);
    }
}

}  // namespace

void collect(const Geometry& geometry, std::int64_t id, const ZorvaDocument& doc, int depth, Collector& c,
             BlockCache& blockCache) {
    using K = Geometry::Kind;
    switch (geometry.kind()) {
    case K::point: c.offer(*geometry.as<Vec2>(), SnapKind::node, id); return;
    case K::line:
        if (auto path = CurvePath::make(geometry)) c.addPath(*path, id, true, true);
        return;
    case K::circle: {
        const auto& circle = *geometry.as<CircleGeom>();
        c.offer(circle.center, SnapKind::center, id);
        std::vector<Vec2> quadrants;
        for (int k = 0; k < 4; ++k) quadrants.push_back(quadrant(circle.center, circle.radius, k));
        c.offer(quadrants, SnapKind::quadrant, id);
        c.addPieces({fullCircle(circle.center, circle.radius)}, id);
        return;
    }
    case K::arc: collectArc(*geometry.as<ArcGeom>(), id, c); return;
    case K::ellipse: collectEllipse(*geometry.as<EllipseGeom>(), id, c); return;
    case K::polyline: {
        const auto& poly = *geometry.as<PolylineGeom>();
        if (auto path = CurvePath::make(geometry)) c.addPath(*path, id, true, true);
        if (c.geometricCenter && poly.closed && poly.vertices.size() >= 3)
            if (auto centre = geometricCenter(poly)) c.offer(*centre, SnapKind::center, id, true);
        return;
    }
    case K::spline:
        if (auto path = CurvePath::make(geometry)) c.addPath(*path, id, true, false);
        return;
    case K::text: c.offer(geometry.as<TextGeom>()->position, SnapKind::insertion, id); return;
    case K::dimension: {
        c.offer(dimensionNodes(*geometry.as<DimensionGeom>()), SnapKind::node, id);
        for (const CurvePath& path : CurvePath::all(geometry, &doc, 0)) c.addPieces(path.pieces, id);
        return;
    }
    case K::hatch: return;
    case K::insert: {
        const auto& insert = *geometry.as<InsertGeom>();
        c.offer(insert.position, SnapKind::insertion, id);
        if (depth >= maxBlockDepth) return;
        auto found = doc.blocks->find(insert.block);
        if (found == doc.blocks->end()) return;
        const Block& block = found->second;
        const Transform2D t = contentTransform(insert, block);
        for (const Entity& e : block.entities) {
            const Geometry g = GeometryOps::transform(e.geometry, t);
            const BBox2 b = quickBounds(g, doc, blockCache);
            if (b.isEmpty()) continue;
            if (c.cursor.x >= b.min.x - c.tol && c.cursor.x <= b.max.x + c.tol && c.cursor.y >= b.min.y - c.tol &&
                c.cursor.y <= b.max.y + c.tol)
                collect(g, id, doc, depth + 1, c, blockCache);
        }
        return;
    }
    case K::leader: {
        const auto& leader = *geometry.as<LeaderGeom>();
        c.offer(leader.points, SnapKind::endpoint, id);
        if (auto path = CurvePath::fromPoints(leader.points, false, CurvePath::Kind::other)) c.addPieces(path->pieces, id);
        return;
    }
    case K::image:
        c.offer(geometry.as<ImageGeom>()->origin, SnapKind::insertion, id);
        collectOutlines(geometry, id, doc, c);
        return;
    case K::table:
        c.offer(geometry.as<TableGeom>()->origin, SnapKind::insertion, id);
        collectOutlines(geometry, id, doc, c);
        return;
    case K::solid: {
        const auto& solid = *geometry.as<SolidGeom>();
        const Vec2 plan = solid.origin.xy();
        c.offer(plan, SnapKind::insertion, id);
        using SK = SolidGeom::Kind;
        if (solid.kind == SK::cylinder || solid.kind == SK::sphere || solid.kind == SK::cone) {
            c.offer(plan, SnapKind::center, id);
            c.addPieces({fullCircle(plan, solid.size.x)}, id);
        } else {
            collectOutlines(geometry, id, doc, c);
        }
        return;
    }
    }
}

namespace {

// The content box of a block in block coordinates, measured once per search.
// The entry is stored empty before the contents are measured, so a block
// that reaches itself through its own inserts sees an empty box there
// instead of recursing without end.
BBox2 blockContentBox(const std::string& name, const Block& block, const ZorvaDocument& doc, BlockCache& cache) {
    if (auto it = cache.find(name); it != cache.end()) return it->second;
    cache[name] = BBox2::empty;
    BBox2 box;
    for (const Entity& e : block.entities) {
        const BBox2 b = quickBounds(e.geometry, doc, cache);
        if (!b.isEmpty()) box.add(b);
    }
    cache[name] = box;
    return box;
}

}  // namespace

BBox2 quickBounds(const Geometry& geometry, const ZorvaDocument& doc, BlockCache& blockCache) {
    using K = Geometry::Kind;
    switch (geometry.kind()) {
    case K::point: {
        const Vec2 p = *geometry.as<Vec2>();
        return {p, p};
    }
    case K::line: {
        const auto& l = *geometry.as<LineGeom>();
        return BBox2(std::vector<Vec2>{l.a, l.b});
    }
    case K::circle: {
        const auto& c = *geometry.as<CircleGeom>();
        const Vec2 r{c.radius, c.radius};
        return {c.center - r, c.center + r};
    }
    case K::arc: return arcPiece(*geometry.as<ArcGeom>()).bounds();
    case K::ellipse: {
        const auto& e = *geometry.as<EllipseGeom>();
        const double L = e.majorAxis.length();
        return {e.center - Vec2{L, L}, e.center + Vec2{L, L}};
    }
    case K::polyline: {
        const auto& poly = *geometry.as<PolylineGeom>();
        BBox2 box;
        const std::size_t n = poly.vertices.size();
        for (const PolyVertex& v : poly.vertices) box.add(v.p);
        for (std::size_t i = 0; i < n; ++i) {
            if (i + 1 == n && !poly.closed) break;
            const PolyVertex& v = poly.vertices[i];
            if (std::fabs(v.bulge) > 1e-12) box.add(CurvePiece::bulge(v.p, poly.vertices[(i + 1) % n].p, v.bulge).bounds());
        }
        if (box.isEmpty()) return box;
        return box.expanded(poly.width / 2);
    }
    case K::spline: {
        const auto& s = *geometry.as<SplineGeom>();
        BBox2 box;
        for (Vec2 p : s.controlPoints) box.add(p);
        for (Vec2 p : s.fitPoints) box.add(p);
        return box;
    }
    case K::text: {
        const auto& t = *geometry.as<TextGeom>();
        BBox2 box(GeometryOps::textBoxCorners(t, 1));
        box.add(t.position);
        return box;
    }
    case K::dimension: return BBox2(dimensionNodes(*geometry.as<DimensionGeom>()));
    case K::hatch: return BBox2::empty;
    case K::insert: {
        const auto& insert = *geometry.as<InsertGeom>();
        auto found = doc.blocks->find(insert.block);
        if (found == doc.blocks->end()) return {insert.position, insert.position};
        const BBox2 content = blockContentBox(insert.block, found->second, doc, blockCache);
        if (content.isEmpty()) return {insert.position, insert.position};
        const Transform2D t = contentTransform(insert, found->second);
        BBox2 box;
        for (Vec2 corner : GeometryOps::corners(content)) box.add(t.apply(corner));
        return box;
    }
    case K::leader:
    case K::image:
    case K::table:
    case K::solid: return GeometryOps::bounds(geometry, &doc);
    }
    return BBox2::empty;
}

}  // namespace zorva::Snap
