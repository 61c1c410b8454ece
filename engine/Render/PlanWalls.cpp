// Plan symbols of walls, of the doors, windows and openings they host, and of
// curtain walls.
//
// A wall is drawn piece by piece between the cuts of its openings: each piece
// is a cut area (poché or the material's pattern) with its two faces in the
// wall layer's weight, broken where another wall abuts (T-junctions), and its
// end edges where they show (free ends and opening jambs; joined ends are
// open). The host draws no line across an opening; the opening draws its own
// symbol in the gap, at stations of the host's axis, so it follows curved
// walls too.

#include "engine/BIM/BIMConstraints.h"
#include "engine/BIM/BIMContext.h"
#include "engine/BIM/WallShapes.h"
#include "engine/Geometry/GeometryOps.h"
#include "engine/Geometry/PointLists.h"
#include "engine/Model/BuildingTypes.h"
#include "engine/Model/Document.h"
#include "engine/Render/PlanRepresentation.h"
#include "engine/Render/PlanSymbols.h"

#include <algorithm>
#include <cmath>

namespace zorva::PlanSymbols {

namespace {

// The stretches of [s0, s1] that no gap on this side covers.
std::vector<std::pair<double, double>> openStretches(double s0, double s1, double side,
                                                     const std::vector<WallJoinInfo::Gap>& gaps) {
    std::vector<std::pair<double, double>> covered;
    for (const auto& g : gaps)
        if (g.side * side > 0 && g.s1 > s0 && g.s0 < s1) covered.emplace_back(std::max(g.s0, s0), std::min(g.s1, s1));
    std::sort(covered.begin(), covered.end());
    std::vector<std::pair<double, double>> out;
    double at = s0;
    for (const auto& [a, b] : covered) {
        if (a > at + 1e-9) out.emplace_back(at, a);
        at = std::max(at, b);
    }
    if (s1 > at + 1e-9) out.emplace_back(at, s1);
    return out;
}

// Lines between the plies of a layered wall type, at their share of the thickness.
void plyLines(Sheet& s, const WallFrame& w, const WallPiece& piece) {
    const auto& g = w.g;
    if (!g.wallType || w.h <= 0) return;
    for (const WallType& type : s.doc.wallTypes) {
        if (type.name != *g.wallType) continue;
        const double total = type.thickness();
        if (type.plies.size() < 2 || !(total > 1e-9)) return;
        double sum = 0;
        for (std::size_t i = 0; i + 1 < type.plies.size(); ++i) {
            sum += type.plies[i].thickness;
            const double offset = w.h - 2 * w.h * sum / total;
            if (std::fabs(offset) < w.h - 1e-9) s.stroke(w.face(offset, piece.s0, piece.s1), false, s.thin());
        }
        return;
    }
}

}  // namespace

void wall(Sheet& s, const WallGeom&) {
    const WallFrame* w = s.ctx.frame(s.element.id);
    if (!w) return;
    const auto join = s.ctx.join(*w);
    // Niches recess the wall without cutting it in plan.
    const auto through = s.ctx.throughOpenings(w->id);
    const auto pieces = s.ctx.pieces(*w, &through);
    const std::size_t firstItem = s.items.size();
    // A slanted or tapered wall, or one joined to such a wall, shows where
    // the cut plane meets it.
    std::optional<PlanMapping> shaped;
    if (s.ctx.hasShapedWalls()) shaped = WallShapes::jointMapper(*w, s.element, s.ctx);
    // A wall without thickness has no area to draw; its axis stands for it.
    if (pieces.empty() && w->h <= 0) s.stroke(w->face(0, 0, w->L), false, s.pen());
    for (const auto& piece : pieces) {
        s.cut({piece.poly});
        plyLines(s, *w, piece);
        for (double side : {1.0, -1.0}) {
            const auto& face = side > 0 ? piece.faceL : piece.faceR;
            const auto stretches = openStretches(piece.s0, piece.s1, side, join.gaps);
            if (stretches.size() == 1 && stretches.front().first == piece.s0 && stretches.front().second == piece.s1) {
                s.stroke(face, false, s.pen());
                continue;
            }
            for (const auto& [a, b] : stretches) {
                auto part = w->face(side * w->h, a, b);
                if (a == piece.s0) part.front() = face.front();
                if (b == piece.s1) part.back() = face.back();
                s.stroke(std::move(part), false, s.pen());
            }
        }
        if (piece.startEdgeVisible) s.stroke({piece.faceR.front(), piece.faceL.front()}, false, s.pen());
        if (piece.endEdgeVisible) s.stroke({piece.faceR.back(), piece.faceL.back()}, false, s.pen());
    }
    if (!shaped) return;
    const double z = s.ctx.levelElevation(s.element.level) + BIMConstraints::cutHeight(s.doc);
    for (std::size_t i = firstItem; i < s.items.size(); ++i) {
        if (auto* st = std::get_if<DrawItem::Stroke>(&s.items[i].value))
            for (Vec2& p : st->points) p = (*shaped)(p, z);
        if (auto* f = std::get_if<DrawItem::Fill>(&s.items[i].value))
            for (auto& loop : f->loops)
                for (Vec2& p : loop) p = (*shaped)(p, z);
    }
}

void opening(Sheet& s, const OpeningGeom& g) {
    const WallFrame* host = s.ctx.frame(g.hostWall);
    const double width = g.width;
    if (!host || !(width > 1e-9)) return;
    const double h = host->h;
    const double s0 = g.offset - width / 2, s1 = g.offset + width / 2, mid = g.offset;
    auto at = [&](double station, double offset) { return host->pos(station) + host->left(station) * offset; };
    auto across = [&](double offset, double from, double to) { return host->face(offset, from, to); };
    const double facing = g.flipFacing ? -1 : 1;

    if (g.isNiche()) {
        const double depth = std::min(g.depth, 2 * h);
        std::vector<Vec2> recess = across(facing * h, s0, s1);
        auto back = across(facing * (h - depth), s0, s1);
        recess.insert(recess.end(), back.rbegin(), back.rend());
        s.stroke(std::move(recess), true, s.hidden());
        return;
    }

    switch (g.kind) {
    case OpeningKind::window: {
        s.stroke(across(h, s0, s1), false, s.thin());
        s.stroke(across(-h, s0, s1), false, s.thin());
        const double glass = h * 0.15;
        s.stroke(across(glass, s0, s1), false, s.pen());
        s.stroke(across(-glass, s0, s1), false, s.pen());
        const auto bars = std::min<std::int64_t>(g.mullions, 100);
        for (std::int64_t i = 1; i <= bars; ++i) {
            const double st = s0 + width * double(i) / double(bars + 1);
            s.stroke({at(st, -h * 0.4), at(st, h * 0.4)}, false, s.thin());
        }
        return;
    }
    case OpeningKind::opening:
        // A plain opening: the head above the cut, dashed.
        s.stroke(across(h, s0, s1), false, s.hidden());
        s.stroke(across(-h, s0, s1), false, s.hidden());
        return;
    case OpeningKind::door: break;
    }

    // A leaf hinged at the jamb `hinge` on the swing side, drawn open at a
    // right angle, and its swing back to the closing point.
    auto leaf = [&](double hinge, double closing, double length) {
        const Vec2 pivot = at(hinge, facing * h);
        const Vec2 open = pivot + host->left(hinge) * (facing * length);
        const Vec2 shut = at(closing, facing * h);
        s.stroke({pivot, open}, false, s.pen());
        const double a0 = (open - pivot).angle();
        double sweep = (shut - pivot).angle() - a0;
        while (sweep > kPi) sweep -= kTwoPi;
        while (sweep < -kPi) sweep += kTwoPi;
        s.stroke(GeometryOps::arcPoints(pivot, length, a0, sweep), false, s.thin());
    };
    const double hingeAt = g.flipHand ? s1 : s0, otherEnd = g.flipHand ? s0 : s1;
    const auto variant = g.variant;
    const bool sliding = g.doorStyle == DoorStyle::sliding || variant == OpeningVariant::pocket;
    const bool folding = g.doorStyle == DoorStyle::folding || variant == OpeningVariant::biFold;

    if (sliding) {
        const double t = std::max(h * 0.15, 1e-6), overlap = width * 0.05;
        auto panel = [&](double a, double b, double offset) {
            auto p = across(offset + t / 2, a, b);
            auto q = across(offset - t / 2, a, b);
            p.insert(p.end(), q.rbegin(), q.rend());
            s.stroke(std::move(p), true, s.pen());
        };
        if (variant == OpeningVariant::pocket) {
            panel(s0, s1, 0);
            auto pocket = across(t, s0 - width, s0);
            auto back = across(-t, s0 - width, s0);
            pocket.insert(pocket.end(), back.rbegin(), back.rend());
            s.stroke(std::move(pocket), true, s.hidden());
        } else {
            panel(s0, mid + overlap, h / 3);
            panel(mid - overlap, s1, -h / 3);
        }
        return;
    }
    if (folding) {
        for (auto [from, dir] : {std::pair{s0, 1.0}, std::pair{s1, -1.0}}) {
            const Vec2 a = at(from, facing * h);
            const Vec2 b = at(from + dir * width / 4, facing * (h + width * 0.2));
            const Vec2 c = at(from + dir * width / 2, facing * h);
            s.stroke({a, b, c}, false, s.pen());
        }
        return;
    }
    switch (g.doorStyle) {
    case DoorStyle::doubleLeaf:
        leaf(s0, mid, width / 2);
        leaf(s1, mid, width / 2);
        return;
    case DoorStyle::revolving: {
        const Vec2 c = at(mid, 0);
        s.stroke(RG::circle(c, width / 2, 0), true, s.thin());
        const Vec2 u = host->tangent(mid);
        for (double a : {kPi / 4, 3 * kPi / 4})
            s.stroke({c + u.rotated(a) * (width / 2), c - u.rotated(a) * (width / 2)}, false, s.pen());
        return;
    }
    case DoorStyle::garage: {
        s.stroke(across(-facing * h, s0, s1), false, s.pen());
        auto panel = across(-facing * h, s0, s1);
        auto inside = across(-facing * (h + width * 0.8), s0, s1);
        panel.insert(panel.end(), inside.rbegin(), inside.rend());
        s.stroke(std::move(panel), true, s.hidden());
        return;
    }
    default: leaf(hingeAt, otherEnd, width); return;
    }
}

void curtainWall(Sheet& s, const CurtainWallGeom& g) {
    const Vec2 d = (g.end - g.start).normalized();
    if (d == Vec2::zero) return;
    const Vec2 n = d.perp();
    const double size = std::max(g.mullionSize, 1e-3);
    const double depth = g.mullionDepth && *g.mullionDepth > 0 ? *g.mullionDepth : 1.5 * size;
    const double glass = depth / 6;
    s.stroke({g.start + n * glass, g.end + n * glass}, false, s.thin());
    s.stroke({g.start - n * glass, g.end - n * glass}, false, s.thin());
    std::vector<double> stations{0};
    for (double u : g.uPositions()) stations.push_back(u);
    stations.push_back(g.length());
    for (double u : stations) {
        const double a = std::clamp(u - size / 2, 0.0, g.length()), b = std::clamp(u + size / 2, 0.0, g.length());
        if (!(b - a > 1e-9)) continue;
        std::vector<Vec2> mullion{g.start + d * a - n * (depth / 2), g.start + d * b - n * (depth / 2),
                                  g.start + d * b + n * (depth / 2), g.start + d * a + n * (depth / 2)};
        s.cut({mullion});
        s.stroke(std::move(mullion), true, s.pen());
    }
}

}  // namespace zorva::PlanSymbols
