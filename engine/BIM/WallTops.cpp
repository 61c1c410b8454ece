// What fills a wall up to a sloped underside, and the profiles swept along
// its faces.
//
// Both infills are one vertical plate of the wall's thickness whose upper
// edge follows the underside: a sloped slab the wall's top is attached to,
// or the first roof (in document order) that the wall stands under, by
// attachment or by position (its top between 400 mm below and 60 mm above
// the roof's base, the wall running along the roof's edge). Curved walls get
// no infill.

#include "engine/BIM/MeshBuilder.h"

#include "engine/BIM/BIMConstraints.h"
#include "engine/BIM/BIMContext.h"
#include "engine/BIM/MeshHooks.h"
#include "engine/BIM/RoofShapes.h"
#include "engine/Geometry/GeometryOps.h"
#include "engine/Geometry/PointLists.h"
#include "engine/Math/TextCase.h"

#include <algorithm>
#include <cmath>

namespace zorva::MeshBuilder {

namespace {

struct InfillAxis {
    Vec2 ax, ay;
};

std::optional<InfillAxis> straightAxis(const WallFrame& f) {
    if (f.isCurved() || !(f.L > 1e-9)) return std::nullopt;
    const Vec2 ax = (f.ce - f.cs).normalized();
    return InfillAxis{ax, ax.perp()};
}

bool insideLoop(Vec2 p, const std::vector<Vec2>& loop) { return RG::insideLoops(p, {loop}); }

double distanceToLoop(Vec2 p, const std::vector<Vec2>& loop) {
    if (loop.empty()) return kInfinity;
    std::vector<Vec2> closed = loop;
    closed.push_back(loop.front());
    return GeometryOps::distance(p, closed);
}

std::optional<double> underside(const RoofShape& shape, Vec2 p) {
    const BBox2 box(shape.footprint);
    const double t = std::max(box.isEmpty() ? 0.0 : box.width(), 1.0) * 1e-6 + 1e-6;
    std::optional<double> lowest;
    for (const RoofFace& face : shape.faces) {
        if (!insideLoop(p, face.poly) && !(distanceToLoop(p, face.poly) < 10 * t)) continue;
        const double z = face.height(p);
        if (!lowest || z < *lowest) lowest = z;
    }
    return lowest;
}

}  // namespace

void slabTopInfill(const WallFrame& f, const BIMElement& wall, double z1, const ZorvaDocument& doc, MeshAcc& into) {
    const auto axis = straightAxis(f);
    if (!axis) return;
    const auto slab = BIMConstraints::attached(wall, "attachTopTo", doc);
    if (!slab) return;
    const auto* g = std::get_if<SlabGeom>(&slab->geometry.value);
    if (!g || !(std::fabs(g->slope) > 1e-9)) return;
    auto zs = BIMConstraints::slabBottom(*slab, f.cs, doc), ze = BIMConstraints::slabBottom(*slab, f.ce, doc);
    if (!zs || !ze) return;
    const double a = std::max(*zs, z1), b = std::max(*ze, z1);
    if (!(std::max(a, b) > z1 + 1e-6)) return;
    std::vector<Vec2> poly{{0, z1}, {f.L, z1}};
    if (b - z1 > 1e-9) poly.push_back({f.L, b});
    if (a - z1 > 1e-9) poly.push_back({0, a});
    into.verticalPlate(poly, f.cs, axis->ax, axis->ay, -f.h, f.h);
}

void roofInfill(const WallFrame& f, const BIMElement& wall, double z1, const BIMContext& ctx, MeshAcc& into) {
    const auto axis = straightAxis(f);
    if (!axis) return;
    auto flag = wall.props.find("attachTop");
    if (flag != wall.props.end() && flag->second == "0") return;
    const ZorvaDocument& doc = ctx.doc();
    const auto target = BIMConstraints::attached(wall, "attachTopTo", doc);
    if (target && std::holds_alternative<SlabGeom>(target->geometry.value)) return;
    const bool explicitly = (flag != wall.props.end() && flag->second == "1") || target.has_value();
    const double unit = unitScale(doc);
    const double reach = f.h + std::max(20 * unit, 1e-6);
    const Vec2 mid = (f.cs + f.ce) / 2;
    BBox2 wallBox;
    wallBox.add(f.cs);
    wallBox.add(f.ce);
    // An explicitly attached roof may lie anywhere around the wall.
    const std::vector<std::int64_t> candidates =
        target ? std::vector<std::int64_t>{target->id} : ctx.roofsNear(wallBox.expanded(reach));
    for (std::int64_t id : candidates) {
        const BIMElement* e = ctx.element(id);
        const RoofShape* shape = ctx.roof(id);
        if (!e || !shape || ctx.layerHidden(e->layer)) continue;
        const auto& roof = std::get<RoofGeom>(e->geometry.value);
        if (roof.kind == RoofKind::flat || !(roof.pitch > 1e-6)) continue;
        const double base = ctx.levelElevation(e->level) + roof.baseOffset;
        if (shape->boundary.size() < 3 || shape->faces.empty()) continue;
        if (explicitly ? !(z1 <= base + 50000 * unit)
                       : !(z1 >= base - 400 * unit && z1 <= base + std::max(60 * unit, 1e-6)))
            continue;
        bool placed = true;
        for (Vec2 p : {f.cs, f.ce, mid}) {
            const bool nearEdge = distanceToLoop(p, shape->boundary) <= reach;
            if (!(explicitly ? insideLoop(p, shape->boundary) || nearEdge : nearEdge)) placed = false;
        }
        if (!placed) continue;
        const Vec2 d = f.ce - f.cs;
        std::vector<double> stations{0, f.L};
        for (const RoofFace& face : shape->faces)
            for (std::size_t k = 0; k < face.poly.size(); ++k) {
                const Vec2 p = face.poly[k], q = face.poly[(k + 1) % face.poly.size()];
                const Vec2 e2 = q - p;
                const double den = e2.cross(d);
                if (!(std::fabs(den) >= 1e-12)) continue;
                const double ta = (p - f.cs).cross(e2) / d.cross(e2), te = (p - f.cs).cross(d) / d.cross(e2);
                if (ta < -1e-9 || ta > 1 + 1e-9 || te < -1e-9 || te > 1 + 1e-9) continue;
                stations.push_back(ta * f.L);
            }
        for (double& s : stations) s = std::clamp(s, 0.0, f.L);
        std::sort(stations.begin(), stations.end());
        std::vector<Vec2> tops;
        bool above = false;
        for (double s : stations) {
            if (!tops.empty() && !(s > tops.back().x + 1e-6)) continue;
            const auto u = underside(*shape, f.cs + axis->ax * s);
            const double top = std::max(z1, u ? *u + base : base);
            if (top > z1 + 0.001 * unit) above = true;
            tops.push_back({s, top});
        }
        if (!above || tops.size() < 2) continue;
        std::vector<Vec2> poly{{tops.front().x, z1}, {tops.back().x, z1}};
        poly.insert(poly.end(), tops.rbegin(), tops.rend());
        poly = RG::dedupe(poly, true, 1e-9);
        if (poly.size() > 2 && std::fabs(2 * GeometryOps::signedArea(poly)) > 1e-6) {
            into.verticalPlate(poly, f.cs, axis->ax, axis->ay, -f.h, f.h);
            return;
        }
    }
}

void wallSweep(const WallSweep& sweep, const WallFrame& f, double z0, const BIMContext& ctx, MeshAcc& into) {
    std::vector<std::pair<double, double>> intervals{{0, f.L}};
    const bool leftSide = sweep.side >= 0;
    for (const WallCut& cut : ctx.cuts(f)) {
        bool interrupts = false;
        for (const BIMElement* e : cut.els) {
            const auto* o = std::get_if<OpeningGeom>(&e->geometry.value);
            if (!o) continue;
            if (!(o->sill < sweep.elevation + sweep.height && sweep.elevation < o->sill + o->height)) continue;
            const bool niche = o->kind == OpeningKind::opening && o->depth > 1e-9;
            if (niche && leftSide != o->flipFacing) continue;
            interrupts = true;
            break;
        }
        if (!interrupts) continue;
        std::vector<std::pair<double, double>> rest;
        for (const auto& [a, b] : intervals) {
            if (a >= cut.s1 || b <= cut.s0) {
                rest.push_back({a, b});
                continue;
            }
            if (a < cut.s0) rest.push_back({a, cut.s0});
            if (b > cut.s1) rest.push_back({cut.s1, b});
        }
        intervals = std::move(rest);
    }
    const double sign = leftSide ? 1 : -1;
    const WallJoinInfo j = ctx.join(f);
    std::vector<Vec2> profile = sweep.outline();
    const std::string name = TextCase::lower(sweep.profile);
    if (name != "rect" && name != "cornice" && name != "skirting" && name != "baseboard" && name != "cove")
        if (const auto& hook = MeshServices::hooks().profileOutline)
            if (auto outline = hook(sweep.profile, std::max(sweep.depth, 1e-6), std::max(sweep.height, 1e-6), ctx.doc()))
                profile = std::move(*outline);
    const auto& sweepHook = MeshServices::hooks().sweep;
    for (const auto& [a, b] : intervals) {
        if (!(b - a > 1e-6)) continue;
        std::vector<Vec2> path = f.face(sign * f.h, a, b);
        if (a <= 1e-9) path.front() = sign > 0 ? j.startL : j.startR;
        if (b >= f.L - 1e-9) path.back() = sign > 0 ? j.endL : j.endR;
        if (sign < 0) std::reverse(path.begin(), path.end());
        std::vector<Vec3> lifted;
        for (Vec2 p : path) lifted.push_back({p.x, p.y, z0 + sweep.elevation});
        if (sweepHook) sweepHook(profile, lifted, Vec3::unitZ, false, into);
    }
}

}  // namespace zorva::MeshBuilder
