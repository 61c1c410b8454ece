// Slabs, roofs, columns and beams.
//
// A plain slab is a prism (or a tilted plate when sloped); a slab with a
// layered type, or any slab while the drawing has shafts, goes to the slab
// details. Roofs go to the roof joins or roof details, whose plain form is
// the roof shell. Columns and beams are prisms or members, with a steel or
// concrete section where their profile names one.

#include "engine/BIM/ElementRules.h"

#include "engine/BIM/BIMContext.h"
#include "engine/BIM/ElementOutlines.h"
#include "engine/BIM/RoofShapes.h"
#include "engine/BIM/Triangulator.h"
#include "engine/Geometry/GeometryOps.h"
#include "engine/Geometry/PointLists.h"

#include <algorithm>
#include <cmath>

namespace zorva {

namespace MeshBuilder {

void slopedSlab(const SlabGeom& slab, double elev, MeshAcc& acc) {
    std::vector<Vec2> outline = MeshLoops::clean(slab.boundary);
    if (!MeshLoops::usable(outline)) return;
    if (GeometryOps::signedArea(outline) < 0) std::reverse(outline.begin(), outline.end());
    std::vector<std::vector<Vec2>> holes;
    for (const auto& hole : slab.holes) {
        auto h = MeshLoops::clean(hole);
        if (!MeshLoops::usable(h)) continue;
        if (GeometryOps::signedArea(h) > 0) std::reverse(h.begin(), h.end());
        holes.push_back(std::move(h));
    }
    const bool tilted = std::fabs(slab.slope) > 1e-9;
    const Vec2 origin = slab.slopeOrigin ? *slab.slopeOrigin : (slab.boundary.empty() ? Vec2{} : slab.boundary.front());
    const Vec2 dir{std::cos(slab.slopeDirection), std::sin(slab.slopeDirection)};
    const double rise = std::tan(rad(slab.slope));
    auto top = [&](Vec2 p) { return elev + slab.topOffset + (tilted ? rise * (p - origin).dot(dir) : 0.0); };
    const double depth = slab.thickness / std::max(std::cos(rad(slab.slope)), 0.05);
    auto at = [](Vec2 p, double z) { return Vec3{p.x, p.y, z}; };
    const auto tri = Triangulator::triangulateWithPoints(outline, holes);
    const auto& pts = tri.points;
    for (const auto& t : tri.triangles) {
        const Vec2 a = pts[std::size_t(t[0])], b = pts[std::size_t(t[1])], c = pts[std::size_t(t[2])];
        for (bool upper : {true, false}) {
            const double shift = upper ? 0 : depth;
            std::vector<Vec3> face{at(a, top(a) - shift), at(b, top(b) - shift), at(c, top(c) - shift)};
            Vec3 n = Mesh::polygonNormal(face);
            if (!(n.length() > 0.5)) continue;
            if (upper ? n.z < 0 : n.z > 0) {
                std::swap(face[0], face[2]);
                n = -n;
            }
            acc.mesh.addPolygon(face, n);
        }
    }
    std::vector<const std::vector<Vec2>*> loops{&outline};
    for (const auto& h : holes) loops.push_back(&h);
    for (const auto* loop : loops)
        for (std::size_t i = 0; i < loop->size(); ++i) {
            const Vec2 t = (*loop)[i], u = (*loop)[(i + 1) % loop->size()];
            const Vec2 d = u - t;
            if (!(d.length() > 1e-12)) continue;
            std::vector<Vec3> quad{at(t, top(t) - depth), at(u, top(u) - depth), at(u, top(u)), at(t, top(t))};
            const Vec3 expected = d.length() < 1e-9 ? Vec3::zero : Vec3{d.y, -d.x, 0} / d.length();
            Vec3 n = Mesh::polygonNormal(quad);
            if (!(n.length() > 0.5)) continue;
            if (n.dot(expected) < 0) {
                std::reverse(quad.begin(), quad.end());
                n = -n;
            }
            acc.mesh.addPolygon(quad, n);
            acc.edges.push_back({at(t, top(t)), at(u, top(u))});
            acc.edges.push_back({at(t, top(t) - depth), at(u, top(u) - depth)});
            acc.edges.push_back({at(t, top(t) - depth), at(t, top(t))});
        }
}

std::vector<MeshGroup> roofGroups(const BIMElement& element, const RoofGeom& roof, double elev) {
    const RoofShape shape = RoofShapes::faces(roof);
    if (shape.footprint.size() < 3) return {};
    const double base = elev + roof.baseOffset;
    MeshAcc acc;
    const bool sloped = roof.kind != RoofKind::flat &&
                        std::any_of(shape.faces.begin(), shape.faces.end(), [](const RoofFace& f) { return f.grad.length() >= 1e-12; });
    if (sloped) {
        const double vertical = roof.thickness / std::max(std::cos(rad(std::min(roof.pitch, 85.0))), 0.05);
        const BBox2 box(shape.footprint);
        const double tol = std::max(box.isEmpty() ? 0.0 : box.width(), 1.0) * 1e-6 * 10 + 1e-6;
        std::vector<Vec2> ring = shape.footprint;
        ring.push_back(ring.front());
        auto onOutline = [&](Vec2 p) { return GeometryOps::distance(p, ring) < tol; };
        for (const RoofFace& face : shape.faces) {
            std::vector<Vec2> poly = face.poly;
            if (GeometryOps::signedArea(poly) < 0) std::reverse(poly.begin(), poly.end());
            std::vector<Vec3> bottom, topRing;
            for (Vec2 p : poly) {
                const double z = face.height(p) + base;
                bottom.push_back({p.x, p.y, z});
                topRing.push_back({p.x, p.y, z + vertical});
            }
            acc.face(topRing, Vec3::unitZ);
            acc.face(bottom, Vec3{0, 0, -1});
            std::vector<Vec3> closed = topRing;
            closed.push_back(topRing.front());
            acc.edges.push_back(std::move(closed));
            for (std::size_t i = 0; i < poly.size(); ++i) {
                const std::size_t j = (i + 1) % poly.size();
                const Vec2 p = poly[i], q = poly[j];
                if (!onOutline((p + q) / 2) || !onOutline(p) || !onOutline(q)) continue;
                const Vec2 d = q - p;
                const Vec3 out = d.length() < 1e-9 ? Vec3::zero : Vec3{d.y, -d.x, 0} / d.length();
                acc.face({bottom[i], bottom[j], topRing[j], topRing[i]}, out);
                acc.edges.push_back({bottom[i], bottom[j]});
                acc.edges.push_back({bottom[i], topRing[i]});
            }
        }
    } else {
        acc.prism(shape.footprint, {}, base, base + std::max(roof.thickness, 0.001), false, true);
    }
    std::vector<MeshGroup> out;
    if (auto group = std::move(acc).group(element.id, element.typeName(), element.material.value_or("Roof Tiles")))
        out.push_back(std::move(*group));
    return out;
}

}  // namespace MeshBuilder

namespace ElementRules {

namespace {

void appendGroups(GroupList& out, GroupList more) {
    out.insert(out.end(), std::make_move_iterator(more.begin()), std::make_move_iterator(more.end()));
}

std::optional<StructuralOutline> sectionOf(const std::optional<std::string>& profile, double u) {
    const auto& hook = MeshServices::hooks().structuralOutline;
    if (!profile || !hook) return std::nullopt;
    return hook(*profile, u);
}

bool roundSection(const StructuralOutline& s) { return s.shape == "chs" || s.shape == "round"; }

}  // namespace

GroupList slab(const Start& s, const SlabGeom& g) {
    const auto& hooks = MeshServices::hooks();
    GroupList edges = hooks.slabEdgeGroups ? hooks.slabEdgeGroups(s.element, g, s.elev) : GroupList{};
    GroupList out;
    if ((s.element.props.count("slabType") || s.ctx.hasShafts()) && hooks.slabDetailGroups) {
        out = hooks.slabDetailGroups(s.element, g, s.elev, s.ctx);
    } else {
        MeshAcc acc;
        if (g.isSloped()) MeshBuilder::slopedSlab(g, s.elev, acc);
        else acc.prism(g.boundary, g.holes, s.elev + g.topOffset - g.thickness, s.elev + g.topOffset, false, true);
        emitGroup(out, std::move(acc), s, s.kind, s.material("Concrete"));
    }
    appendGroups(out, std::move(edges));
    return out;
}

GroupList roof(const Start& s, const RoofGeom& g) {
    const auto& hooks = MeshServices::hooks();
    if (s.element.props.count("roofJoin") && hooks.roofJoinGroups)
        if (auto joined = hooks.roofJoinGroups(s.element, g, s.elev, s.doc)) return std::move(*joined);
    if (hooks.roofDetailGroups) return hooks.roofDetailGroups(s.element, g, s.elev, s.ctx);
    return MeshBuilder::roofGroups(s.element, g, s.elev);
}

GroupList column(const Start& s, const ColumnGeom& g) {
    const double z0 = s.elev + g.baseOffset, z1 = z0 + g.height;
    MeshAcc acc;
    GroupList out;
    if (const auto section = sectionOf(g.profile, s.u)) {
        const Transform2D place = Transform2D::translation(g.position) * Transform2D::rotation(g.rotation, Vec2::zero);
        auto mapLoop = [&](const std::vector<Vec2>& loop) {
            std::vector<Vec2> out2;
            for (Vec2 p : loop) out2.push_back(place.apply(p));
            return out2;
        };
        std::vector<std::vector<Vec2>> holes;
        for (const auto& h : section->holes) holes.push_back(mapLoop(h));
        acc.prism(mapLoop(section->outer), holes, z0, z1, roundSection(*section), true);
        emitGroup(out, std::move(acc), s, s.kind, s.material("Steel"));
        return out;
    }
    const auto outline = g.round ? RG::circle(g.position, g.width / 2, 0) : ElementOutlines::columnPoly(g);
    acc.prism(outline, {}, z0, z1, g.round, true);
    emitGroup(out, std::move(acc), s, s.kind, s.material("Concrete"));
    return out;
}

GroupList beam(const Start& s, const BeamGeom& g) {
    if (!(g.start.distance(g.end) > 1e-9)) return {};
    const double ta = s.elev + g.topOffset, tb = s.elev + g.endTop();
    MeshAcc acc;
    GroupList out;
    if (const auto section = sectionOf(g.profile, s.u)) {
        const double hh = section->h * s.u / 2;
        acc.member(section->outer, section->holes, {g.start.x, g.start.y, ta - hh}, {g.end.x, g.end.y, tb - hh},
                   roundSection(*section));
        emitGroup(out, std::move(acc), s, s.kind, s.material("Steel"));
        return out;
    }
    if (g.isSloped()) {
        const double w = g.width / 2, dd = g.depth / 2;
        acc.member({{-w, -dd}, {w, -dd}, {w, dd}, {-w, dd}}, {}, {g.start.x, g.start.y, ta - dd}, {g.end.x, g.end.y, tb - dd},
                   false);
    } else {
        acc.prism(ElementOutlines::beamPoly(g), {}, ta - g.depth, ta, false, true);
    }
    emitGroup(out, std::move(acc), s, s.kind, s.material("Concrete"));
    return out;
}

}  // namespace ElementRules
}  // namespace zorva
