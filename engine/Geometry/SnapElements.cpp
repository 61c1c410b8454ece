// Plan snap points of building elements: the corners, edge middles, centres
// and insertion points of their outlines, and the outline pieces from which
// the search derives nearest, perpendicular and crossing points.
//
// Walls also offer the faces of their structural core: a wall type's plies
// run from the left face to the right face, and the faces of its core plies
// (not the outer faces, which the wall outline already has) become lines
// parallel to the centre line. A type of 10 + 180 + 10 stretched to a wall
// 200 thick puts the core faces at offsets +90 and −90.

#include "engine/Geometry/Snap.h"

#include "engine/Math/TextCase.h"
#include "engine/Model/BuildingTypes.h"
#include "engine/Model/Document.h"
#include "engine/Model/GridLineRecords.h"
#include "engine/Model/OpeningRecords.h"
#include "engine/Model/RoofRecords.h"
#include "engine/Model/SlabRecords.h"
#include "engine/Model/SpaceRecords.h"
#include "engine/Model/StairRecords.h"
#include "engine/Model/WallRecords.h"

#include <cmath>

namespace zorva::Snap {

namespace {

CurvePiece straight(Vec2 a, Vec2 b) {
    CurvePiece p;
    p.p0 = a;
    p.p1 = b;
    return p;
}

CurvePiece arcOf(Vec2 center, double radius, double a0, double sweep) {
    CurvePiece p;
    p.isArc = true;
    p.center = center;
    p.radius = radius;
    p.a0 = a0;
    p.sweep = sweep;
    p.p0 = center + Vec2{std::cos(a0), std::sin(a0)} * radius;
    p.p1 = center + Vec2{std::cos(a0 + sweep), std::sin(a0 + sweep)} * radius;
    return p;
}

void loop(ElementSnaps& s, const std::vector<Vec2>& points, bool closed) {
    auto path = CurvePath::fromPoints(points, closed, CurvePath::Kind::other);
    if (!path) return;
    for (const CurvePiece& p : path->pieces) s.ends.push_back(p.p0);
    if (!path->closed) s.ends.push_back(path->pieces.back().p1);
    for (const CurvePiece& p : path->pieces) s.mids.push_back((p.p0 + p.p1) * 0.5);
    s.pieces.insert(s.pieces.end(), path->pieces.begin(), path->pieces.end());
}

std::vector<Vec2> rect(Vec2 c, double w, double d, double a) {
    std::vector<Vec2> out;
    for (Vec2 local : {Vec2{-w / 2, -d / 2}, Vec2{w / 2, -d / 2}, Vec2{w / 2, d / 2}, Vec2{-w / 2, d / 2}})
        out.push_back(local.rotated(a) + c);
    return out;
}

void wallSnaps(ElementSnaps& s, const WallGeom& wall, const ZorvaDocument& doc) {
    const Vec2 cs = wall.centerStart(), ce = wall.centerEnd();
    s.ends = {cs, ce};
    if (wall.justification != WallJustification::center) {
        s.ends.push_back(wall.start);
        s.ends.push_back(wall.end);
    }
    const double h = wall.thickness / 2;
    const CurvePiece P = CurvePiece::bulge(cs, ce, wall.bulge);
    if (P.isArc) {
        const double sigma = P.sweep, r = P.radius;
        if (std::fabs(sigma) * r < 1e-12) return;
        const double t = sigma >= 0 ? h : -h;
        const double r1 = r - t, r2 = r + t, m = P.a0 + sigma / 2;
        const Vec2 o = P.center;
        auto at = [&](double radius, double angle) { return o + Vec2{std::cos(angle), std::sin(angle)} * radius; };
        const Vec2 a1 = at(r1, P.a0), b1 = at(r1, P.a0 + sigma), a2 = at(r2, P.a0), b2 = at(r2, P.a0 + sigma);
        CurvePiece inner = arcOf(o, r1, P.a0, sigma), outer = arcOf(o, r2, P.a0, sigma);
        inner.p0 = a1, inner.p1 = b1, outer.p0 = a2, outer.p1 = b2;
        s.pieces.insert(s.pieces.end(), {inner, outer, straight(a1, a2), straight(b1, b2)});
        s.ends.insert(s.ends.end(), {a1, b1, a2, b2});
        s.mids.insert(s.mids.end(), {at(r1, m), at(r2, m), at(r, m)});
        s.centers = {o};
        return;
    }
    if (cs.distance(ce) < 1e-12) return;
    const Vec2 n = (ce - cs).perp().normalized();
    const Vec2 t = n * h;
    s.pieces.insert(s.pieces.end(), {straight(cs + t, ce + t), straight(cs - t, ce - t), straight(cs + t, cs - t),
                                     straight(ce + t, ce - t)});
    s.ends.insert(s.ends.end(), {cs + t, ce + t, cs - t, ce - t});
    s.mids.insert(s.mids.end(), {(cs + t + ce + t) * 0.5, (cs - t + ce - t) * 0.5, (cs + ce) * 0.5});
    s.pieces.push_back(straight(cs, ce));
    for (double q : coreFaceOffsets(wall, doc)) {
        s.pieces.push_back(straight(cs + n * q, ce + n * q));
        s.ends.insert(s.ends.end(), {cs + n * q, ce + n * q});
    }
}

void openingSnaps(ElementSnaps& s, const OpeningGeom& opening, const ZorvaDocument& doc) {
    const auto host = doc.element(opening.hostWall);
    if (!host) return;
    const auto* wall = std::get_if<WallGeom>(&host->geometry.value);
    if (!wall || std::fabs(wall->bulge) >= 1e-9) return;
    const Vec2 cs = wall->centerStart(), ce = wall->centerEnd();
    if (cs.distance(ce) < 1e-9) return;
    const Vec2 u = (ce - cs).normalized();
    const Vec2 c = cs + u * opening.offset;
    const Vec2 n = Vec2{-u.y, u.x} * (wall->thickness / 2);
    for (double side : {-1.0, 1.0}) {
        const Vec2 j = c + u * (side * opening.width / 2);
        s.ends.insert(s.ends.end(), {j + n, j - n});
        s.pieces.push_back(straight(j + n, j - n));
    }
    s.mids = {c};
}

void gridLineSnaps(ElementSnaps& s, const GridLineGeom& grid) {
    const CurvePiece P = CurvePiece::bulge(grid.start, grid.end, grid.bulge);
    const double length = P.isArc ? std::fabs(P.sweep) * P.radius : P.p0.distance(P.p1);
    if (!(length >= 1e-12)) return;
    s.ends = {grid.start, grid.end};
    if (P.isArc) {
        const double m = P.a0 + P.sweep / 2;
        s.mids = {P.center + Vec2{std::cos(m), std::sin(m)} * P.radius};
        s.centers = {P.center};
    } else {
        s.mids = {(P.p0 + P.p1) * 0.5};
    }
    s.pieces = {P};
}

}  // namespace

ElementSnaps elementSnaps(const BIMElement& element, const ZorvaDocument& doc) {
    ElementSnaps s;
    std::visit(
        [&](const auto& g) {
            using T = std::decay_t<decltype(g)>;
            if constexpr (std::is_same_v<T, WallGeom>) {
                wallSnaps(s, g, doc);
            } else if constexpr (std::is_same_v<T, SlabGeom>) {
                loop(s, g.boundary, true);
                for (const auto& hole : g.holes) loop(s, hole, true);
            } else if constexpr (std::is_same_v<T, ColumnGeom>) {
                s.centers = {g.position};
                if (g.round)
                    s.pieces = {arcOf(g.position, g.width / 2, 0, kTwoPi)};
                else
                    loop(s, rect(g.position, g.width, g.depth, g.rotation), true);
            } else if constexpr (std::is_same_v<T, BeamGeom>) {
                const Vec2 t = (g.end - g.start).length() < 1e-9 ? Vec2{} : (g.end - g.start).perp().normalized() * (g.width / 2);
                loop(s, {g.start + t, g.end + t, g.end - t, g.start - t}, true);
                s.ends.push_back(g.start);
                s.ends.push_back(g.end);
            } else if constexpr (std::is_same_v<T, OpeningGeom>) {
                openingSnaps(s, g, doc);
            } else if constexpr (std::is_same_v<T, RoofGeom>) {
                loop(s, g.boundary, true);
            } else if constexpr (std::is_same_v<T, StairGeom>) {
                s.inserts = {g.start};
            } else if constexpr (std::is_same_v<T, RailingGeom>) {
                loop(s, g.path, false);
            } else if constexpr (std::is_same_v<T, SpaceGeom>) {
                loop(s, g.boundary, true);
            } else if constexpr (std::is_same_v<T, CurtainWallGeom>) {
                loop(s, {g.start, g.end}, false);
            } else if constexpr (std::is_same_v<T, ComponentGeom>) {
                s.inserts = {g.position};
                loop(s, rect(g.position, g.size.x, g.size.y, g.rotation), true);
            } else if constexpr (std::is_same_v<T, GridLineGeom>) {
                gridLineSnaps(s, g);
            }
        },
        element.geometry.value);
    return s;
}

std::vector<double> coreFaceOffsets(const WallGeom& wall, const ZorvaDocument& doc) {
    if (!wall.wallType) return {};
    const WallType* type = nullptr;
    for (const WallType& t : *doc.wallTypes)
        if (TextCase::equalIgnoringCase(t.name, *wall.wallType)) {
            type = &t;
            break;
        }
    if (!type || type->plies.size() < 2) return {};
    double total = 0;
    for (const auto& ply : type->plies) total += ply.thickness;
    if (!(total > 1e-9)) return {};
    const double scale = wall.thickness / total, h = wall.thickness / 2;
    std::vector<double> out;
    double depth = 0;
    for (const auto& ply : type->plies) {
        std::string function = ply.function;
        for (char& ch : function)
            if (ch >= 'A' && ch <= 'Z') ch = char(ch - 'A' + 'a');
        if (function.starts_with("struct") || function == "core") {
            for (double face : {depth, depth + ply.thickness}) {
                if (!(face > 1e-9 && face < total - 1e-9)) continue;
                const double offset = h - face * scale;
                bool known = false;
                for (double o : out) known = known || std::fabs(o - offset) <= 1e-9;
                if (!known) out.push_back(offset);
            }
        }
        depth += ply.thickness;
    }
    return out;
}

}  // namespace zorva::Snap
