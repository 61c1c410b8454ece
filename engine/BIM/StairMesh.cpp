// Stairs, railings and placed components.
//
// A stair is meshed from its plan layout: one block per tread or landing,
// a stringer plate on both sides of every flight, newel posts, and for a
// spiral a central column with a helical rail on balusters. An untyped
// railing gets a rail and posts every 1200 mm. A component is built from its
// own mesh, as a skylight, from a family or the component library, from its
// block's closed outlines, or as a box on its plan outline, the first that
// applies.

#include "engine/BIM/ElementRules.h"

#include "engine/BIM/BIMContext.h"
#include "engine/BIM/ElementOutlines.h"
#include "engine/BIM/StairShapes.h"
#include "engine/Geometry/GeometryOps.h"
#include "engine/Geometry/PointLists.h"
#include "engine/Model/Families.h"

#include <algorithm>
#include <cmath>

namespace zorva::ElementRules {

namespace {

std::vector<Vec2> squareAround(Vec2 p, double a) { return {p + Vec2{-a, -a}, p + Vec2{a, -a}, p + Vec2{a, a}, p + Vec2{-a, a}}; }

void sweepAlong(const std::vector<Vec2>& profile, const std::vector<Vec3>& path, MeshAcc& into) {
    if (const auto& hook = MeshServices::hooks().sweep) hook(profile, path, Vec3::unitZ, false, into);
}

}  // namespace

GroupList stair(const Start& s, const StairGeom& g) {
    if (g.riserCount > 0 && std::uint64_t(g.riserCount) > MeshLimits::loopCap) return {};
    const double u = s.u, elev = s.elev, R = g.riserHeight();
    const StairLayout layout = StairShapes::layout(g);
    MeshAcc body, rail;
    for (const StairTread& t : layout.treads) {
        const double top = elev + R * double(t.step);
        const double thickness = t.landing ? std::max(R, 200 * u) : R;
        body.prism(t.poly, {}, std::max(top - thickness, elev), top, false, true);
    }
    for (const StairRun& run : layout.runs) {
        if (run.count < 1) continue;
        const double base = elev + R * double(run.firstStep - 1);
        const double zs = base + R + 50 * u, ze = base + double(run.count) * R + 50 * u;
        const double lr = double(run.count) * g.treadDepth;
        const std::vector<Vec2> profile{{0, std::max(elev, zs - 300 * u)}, {lr, ze - 300 * u}, {lr, ze}, {0, zs}};
        body.verticalPlate(profile, run.origin, run.dir, run.dir.perp(), g.width / 2, g.width / 2 + 40 * u);
        body.verticalPlate(profile, run.origin, run.dir, run.dir.perp(), -g.width / 2 - 40 * u, -g.width / 2);
    }
    const double a = std::max(50 * u, 0.001);
    for (Vec2 p : layout.posts) body.prism(squareAround(p, a), {}, elev, elev + g.totalRise + 900 * u, false, true);
    if (g.kind == StairKind::spiral) {
        const double r = g.spiralInnerRadius();
        body.prism(RG::circle(g.start, std::max(40 * u, 0.6 * r), 0), {}, elev, elev + g.totalRise + 900 * u, true, true);
        const std::int64_t m = std::max<std::int64_t>(g.riserCount - 1, 1);
        double alpha = g.treadDepth / (r + g.width / 2);
        if (g.turnsRight()) alpha = -alpha;
        const double rr = r + g.width - 40 * u;
        const std::int64_t count = std::max<std::int64_t>(8, 4 * m);
        std::vector<Vec3> path;
        for (std::int64_t k = 0; k <= count; ++k) {
            const double t = double(k) / double(count);
            const Vec2 p = g.start + Vec2::polar(rr, g.direction + t * double(m) * alpha);
            path.push_back({p.x, p.y, elev + 900 * u + R * (1 + t * double(m - 1))});
        }
        std::vector<Vec2> ring;
        for (int k = 0; k < 12; ++k) ring.push_back(Vec2::polar(20 * u, kTwoPi * k / 12));
        sweepAlong(ring, path, rail);
        for (std::int64_t j = 0; j <= m; j += 2) {
            const Vec2 c = g.start + Vec2::polar(rr, g.direction + (double(j) + 0.5) * alpha);
            const double z = elev + double(j + 1) * R;
            rail.prism(RG::circle(c, 10 * u, 10), {}, z, z + 900 * u, true, true);
        }
    }
    GroupList out;
    emitGroup(out, std::move(body), s, s.kind, s.material("Concrete"));
    emitGroup(out, std::move(rail), s, s.kind, "Steel");
    return out;
}

GroupList railing(const Start& s, const RailingGeom& g) {
    if (g.isTyped())
        if (const auto& hook = MeshServices::hooks().railingTypeGroups) return hook(s.element, g, s.elev, s.doc);
    const std::vector<Vec2> pts = RG::dedupe(g.path, false, 1e-9);
    if (pts.size() < 2) return {};
    const double u = s.u, base = s.elev + g.baseOffset, top = base + g.height;
    std::vector<Vec2> posts;
    for (std::size_t i = 0; i + 1 < pts.size(); ++i) {
        const Vec2 a = pts[i], b = pts[i + 1];
        const double steps = std::max(1.0, std::ceil(a.distance(b) / (1200 * u)));
        if (!(steps <= double(MeshLimits::loopCap)) || posts.size() + std::size_t(steps) > MeshLimits::loopCap) return {};
        const auto k = std::size_t(steps);
        for (std::size_t j = 0; j < k; ++j) posts.push_back(a + (b - a) * (double(j) / double(k)));
    }
    posts.push_back(pts.back());
    MeshAcc acc;
    if (!g.isSloped()) {
        for (std::size_t i = 0; i + 1 < pts.size(); ++i) {
            const Vec2 a = pts[i], b = pts[i + 1];
            const Vec2 q = (b - a).normalized().perp() * (25 * u);
            acc.prism({a - q, b - q, b + q, a + q}, {}, top - 40 * u, top, false, true);
        }
    } else {
        std::vector<Vec3> path;
        for (Vec2 p : pts) path.push_back({p.x, p.y, top - 20 * u + g.z(p)});
        sweepAlong({{-25 * u, -20 * u}, {25 * u, -20 * u}, {25 * u, 20 * u}, {-25 * u, 20 * u}}, path, acc);
    }
    for (Vec2 p : posts) {
        const double zp = g.z(p);
        acc.prism(squareAround(p, 20 * u), {}, base + zp, top - 40 * u + zp, false, true);
    }
    GroupList out;
    emitGroup(out, std::move(acc), s, s.kind, s.material("Steel"));
    return out;
}

GroupList component(const Start& s, const ComponentGeom& g) {
    const auto& hooks = MeshServices::hooks();
    const double z0 = s.elev + g.baseOffset;
    if (g.mesh && hooks.inPlaceModelGroups) return hooks.inPlaceModelGroups(s.element, g, z0);
    if (s.prop("kind", "") == "skylight" && hooks.skylightGroups) return hooks.skylightGroups(s.element, g, s.doc);
    if (!g.block) {
        if (!g.path && hooks.familyGroups && Families::family(s.doc, g.family)) return hooks.familyGroups(s.element, g, s.doc, z0);
        if (hooks.runFamilyGroups)
            if (auto made = hooks.runFamilyGroups(s.element, g, z0, s.u)) return std::move(*made);
        if (hooks.libraryComponentGroups)
            if (auto made = hooks.libraryComponentGroups(s.element, g, z0)) return std::move(*made);
    }
    const double height = g.size.z > 0 ? g.size.z : 1.0;
    MeshAcc acc;
    bool shaped = false;
    if (g.block)
        if (auto found = s.doc.blocks->find(*g.block); found != s.doc.blocks->end()) {
            const Block& block = found->second;
            const Transform2D place = Transform2D::translation(g.position) * Transform2D::rotation(g.rotation, Vec2::zero) *
                                      Transform2D::translation(-block.basePoint);
            for (const Entity& e : block.entities) {
                const Geometry mapped = GeometryOps::transform(e.geometry, place);
                const bool circle = mapped.as<CircleGeom>() != nullptr;
                const auto* ellipse = mapped.as<EllipseGeom>();
                const auto* polyline = mapped.as<PolylineGeom>();
                const auto* spline = mapped.as<SplineGeom>();
                if (!(circle || (ellipse && ellipse->isFull()) || (polyline && polyline->closed) || (spline && spline->closed)))
                    continue;
                for (const auto& run : GeometryOps::tessellate(mapped, &s.doc, 0)) {
                    if (run.size() < 3) continue;
                    const std::size_t before = acc.mesh.indices.size();
                    acc.prism(run, {}, z0, z0 + height, circle, true);
                    shaped = shaped || acc.mesh.indices.size() > before;
                }
            }
        }
    if (!shaped) acc.prism(ElementOutlines::componentPoly(g), {}, z0, z0 + height, false, true);
    GroupList out;
    emitGroup(out, std::move(acc), s, s.kind, s.material("Wood"));
    return out;
}

}  // namespace zorva::ElementRules
