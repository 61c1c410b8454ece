#include "engine/BIM/RoofSlabDetails.h"

#include "engine/BIM/BIMContext.h"
#include "engine/BIM/ElementOutlines.h"
#include "engine/BIM/MeshBuilder.h"
#include "engine/BIM/ProfileLibrary.h"
#include "engine/BIM/SweepMesh.h"
#include "engine/BIM/Triangulator.h"
#include "engine/Geometry/GeometryOps.h"
#include "engine/Geometry/PointLists.h"
#include "engine/Geometry/PolygonBoolean.h"
#include "engine/Model/BuildingTypes.h"
#include "engine/Model/Document.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace zorva {

namespace {

// Accumulators by material in order of first appearance.
struct MaterialAccs {
    std::vector<std::string> order;
    std::vector<MeshAcc> accs;
    MeshAcc& of(const std::string& material) {
        for (std::size_t i = 0; i < order.size(); ++i)
            if (order[i] == material) return accs[i];
        order.push_back(material);
        accs.emplace_back();
        return accs.back();
    }
    GroupList groups(std::int64_t id, const std::string& kind) && {
        GroupList out;
        for (std::size_t i = 0; i < order.size(); ++i)
            if (auto g = std::move(accs[i]).group(id, kind, order[i])) out.push_back(std::move(*g));
        return out;
    }
};

// A type whose ply total is a finite positive number, with that total.
std::optional<std::pair<SlabType, double>> detailType(const ZorvaDocument& doc, const std::optional<std::string>& name) {
    if (!name) return std::nullopt;
    auto type = doc.slabType(name);
    if (!type) return std::nullopt;
    double total = 0;
    for (const auto& ply : type->plies) total += ply.thickness;
    if (!(total > 0) || !std::isfinite(total)) return std::nullopt;
    return std::pair{std::move(*type), total};
}

std::optional<std::string> detailProp(const BIMElement& e, const char* key) {
    const auto it = e.props.find(key);
    if (it == e.props.end()) return std::nullopt;
    return it->second;
}

std::string detailMaterial(const BIMElement& e, const char* key, const char* fallback) {
    return detailProp(e, key).value_or(fallback);
}

bool detailEvenOdd(Vec2 p, const std::vector<Vec2>& loop) {
    bool inside = false;
    for (std::size_t i = 0, j = loop.size() - 1; i < loop.size(); j = i++) {
        const Vec2 a = loop[i], b = loop[j];
        if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x) inside = !inside;
    }
    return inside;
}

std::vector<Vec2> detailRing(std::vector<Vec2> loop) {
    if (!loop.empty()) loop.push_back(loop.front());
    return loop;
}

double detailTolerance(const std::vector<Vec2>& footprint) {
    const BBox2 box(footprint);
    return std::max(box.width(), 1.0) * 1e-6 * 10 + 1e-6;
}

}  // namespace

// ---- slabs ------------------------------------------------------------------

namespace SlabDetails {

std::vector<Band> bands(const BIMElement& e, double t, const ZorvaDocument& doc) {
    const std::string fallback = e.material.value_or("Concrete");
    const auto type = detailType(doc, detailProp(e, "slabType"));
    if (!type || !(t > 0)) return {{fallback, 0, t}};
    const double k = t / type->second;
    std::vector<Band> out;
    for (const auto& b : type->first.bands()) out.push_back({b.ply.material, -b.top * k, -b.bottom * k});
    return out;
}

GroupList groups(const BIMElement& e, const SlabGeom& s, double elev, const BIMContext& ctx) {
    std::vector<std::vector<Vec2>> holes = s.holes;
    for (auto& h : ctx.holesOf(e, BBox2(s.boundary))) holes.push_back(std::move(h));
    MaterialAccs accs;
    for (const Band& band : bands(e, s.thickness, ctx.doc())) {
        if (!(band.bottom - band.top > 1e-9)) continue;
        MeshAcc& acc = accs.of(band.material);
        if (std::fabs(s.slope) > 1e-9) {
            const double c = std::cos(s.slope * kPi / 180);
            SlabGeom part = s;
            part.holes = holes;
            part.thickness = band.bottom - band.top;
            part.topOffset = s.topOffset - band.top / std::max(c, 0.05);
            MeshBuilder::slopedSlab(part, elev, acc);
        } else {
            acc.prism(s.boundary, holes, elev + s.topOffset - band.bottom, elev + s.topOffset - band.top, false, true);
        }
    }
    return std::move(accs).groups(e.id, e.typeName());
}

}  // namespace SlabDetails

// ---- roofs ------------------------------------------------------------------

namespace RoofDetails {

double unitFactor(const ZorvaDocument& doc) { return 1 / mm(doc.units); }

std::optional<double> propNumber(const BIMElement& e, const std::string& key) {
    const auto it = e.props.find(key);
    if (it == e.props.end()) return std::nullopt;
    std::string_view t = it->second;
    while (!t.empty() && (t.front() == ' ' || t.front() == '\t')) t.remove_prefix(1);
    while (!t.empty() && (t.back() == ' ' || t.back() == '\t')) t.remove_suffix(1);
    if (!t.empty() && t.front() == '+') t.remove_prefix(1);
    double v = 0;
    const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
    if (t.empty() || ec != std::errc() || end != t.data() + t.size() || !std::isfinite(v)) return std::nullopt;
    return v;
}

std::vector<Band> bands(const BIMElement& e, double t, const ZorvaDocument& doc) {
    const std::string fallback = e.material.value_or("Roof Tiles");
    const auto name = e.props.count("slabType") ? detailProp(e, "slabType") : detailProp(e, "roofType");
    const auto type = detailType(doc, name);
    if (!type) return {{fallback, 0, t}};
    const double k = t / type->second;
    std::vector<Band> out;
    for (const auto& b : type->first.bands()) out.push_back({b.ply.material, t + b.bottom * k, t + b.top * k});
    return out;
}

void shell(const RoofShape& shape, double zb, double lo, double hi, const std::vector<std::vector<Vec2>>& holes,
           MeshAcc& acc) {
    const double u = detailTolerance(shape.footprint);
    const std::vector<Vec2> footRing = detailRing(shape.footprint);
    std::vector<std::vector<Vec2>> holeRings;
    for (const auto& h : holes) holeRings.push_back(detailRing(h));
    for (const RoofFace& face : shape.faces) {
        std::vector<Vec2> poly = face.poly;
        if (poly.size() >= 3 && GeometryOps::signedArea(poly) < 0) std::reverse(poly.begin(), poly.end());
        struct Piece {
            std::vector<Vec2> outer;
            std::vector<std::vector<Vec2>> holes;
        };
        std::vector<Piece> pieces;
        if (holes.empty()) {
            pieces.push_back({poly, {}});
        } else {
            const auto r = PolygonBoolean::apply(PolygonBoolean::Op::subtract, {poly}, holes);
            for (const auto& loop : r)
                if (loop.size() >= 3 && GeometryOps::signedArea(loop) > 0) pieces.push_back({loop, {}});
            for (const auto& loop : r)
                if (loop.size() >= 3 && GeometryOps::signedArea(loop) < 0)
                    for (Piece& piece : pieces)
                        if (detailEvenOdd(loop.front(), piece.outer)) {
                            piece.holes.push_back(loop);
                            break;
                        }
        }
        auto at = [&](Vec2 p, double off) { return Vec3{p.x, p.y, zb + face.height(p) + off}; };
        for (const Piece& piece : pieces) {
            const auto tri = Triangulator::triangulateWithPoints(piece.outer, piece.holes);
            for (const auto& t : tri.triangles) {
                for (const bool top : {true, false}) {
                    const double off = top ? hi : lo;
                    std::vector<Vec3> pts{at(tri.points[t[0]], off), at(tri.points[t[1]], off), at(tri.points[t[2]], off)};
                    Vec3 n = Mesh::polygonNormal(pts);
                    if (n.length() < 1e-9) continue;
                    if (top ? n.z < 0 : n.z > 0) {
                        std::swap(pts[0], pts[2]);
                        n = -n;
                    }
                    acc.mesh.addPolygon(pts, n);
                }
            }
            auto insidePiece = [&piece](Vec2 p) {
                if (!detailEvenOdd(p, piece.outer)) return false;
                for (const auto& h : piece.holes)
                    if (GeometryOps::pointInPolygon(p, h)) return false;
                return true;
            };
            std::vector<const std::vector<Vec2>*> loops{&piece.outer};
            for (const auto& h : piece.holes) loops.push_back(&h);
            for (const auto* L : loops) {
                std::vector<Vec3> ring;
                for (Vec2 p : *L) ring.push_back(at(p, hi));
                if (!ring.empty()) ring.push_back(ring.front());
                acc.edges.push_back(std::move(ring));
                const std::size_t n = L->size();
                for (std::size_t i = 0; i < n; ++i) {
                    const Vec2 a = (*L)[i], b = (*L)[(i + 1) % n];
                    const double len = a.distance(b);
                    if (!(len > u)) continue;
                    const Vec2 m = (a + b) / 2;
                    auto near = [u, a, b, m](const std::vector<Vec2>& ring) {
                        return GeometryOps::distance(a, ring) < u && GeometryOps::distance(b, ring) < u &&
                               GeometryOps::distance(m, ring) < u;
                    };
                    bool boundary = near(footRing);
                    for (std::size_t h = 0; !boundary && h < holeRings.size(); ++h) boundary = near(holeRings[h]);
                    if (!boundary) continue;
                    Vec2 o = Vec2{b.y - a.y, -(b.x - a.x)} / len;
                    if (insidePiece(m + o * (50 * u))) o = -o;
                    acc.face({at(a, lo), at(b, lo), at(b, hi), at(a, hi)}, Vec3{o.x, o.y, 0});
                    acc.edges.push_back({at(a, lo), at(b, lo)});
                }
            }
        }
    }
}

EdgeSpec edgeSpec(const BIMElement& e, double unit) {
    EdgeSpec s;
    auto positive = [&e](const char* key) {
        const auto v = propNumber(e, key);
        return v && *v > 0 ? *v : 0.0;
    };
    s.fasciaDepth = positive("fascia") * unit;
    const double thickness = positive("fasciaThickness");
    s.fasciaThickness = (thickness > 0 ? thickness : 25) * unit;
    s.gutterSize = positive("gutter") * unit;
    s.gutterProfile = detailProp(e, "gutterProfile").value_or("gutter-half-round");
    s.soffit = detailProp(e, "soffit") == "1";
    return s;
}

std::vector<EaveEdge> eaveEdges(const RoofShape& shape, bool flat) {
    const auto& fp = shape.footprint;
    std::vector<EaveEdge> out;
    if (fp.size() < 3) return out;
    if (flat) {
        for (std::size_t i = 0; i < fp.size(); ++i) out.push_back({fp[i], fp[(i + 1) % fp.size()], 0});
        return out;
    }
    const double u = detailTolerance(fp);
    const std::vector<Vec2> ring = detailRing(fp);
    for (const RoofFace& face : shape.faces) {
        if (!(face.grad.length() > 1e-12)) continue;
        double zmin = face.poly.empty() ? 0 : kInfinity;
        for (Vec2 p : face.poly) zmin = std::min(zmin, face.height(p));
        const std::size_t n = face.poly.size();
        for (std::size_t i = 0; i < n; ++i) {
            const Vec2 a = face.poly[i], b = face.poly[(i + 1) % n];
            const double len = a.distance(b);
            if (!(len > u)) continue;
            const Vec2 m = (a + b) / 2;
            if (!(GeometryOps::distance(m, ring) < u && GeometryOps::distance(a, ring) < u &&
                  GeometryOps::distance(b, ring) < u))
                continue;
            const double za = face.height(a), zb = face.height(b);
            const double S = std::max(std::fabs(za), 1.0) * 1e-6 + 1e-6;
            if (!(std::fabs(za - zb) < S && std::fabs(za - zmin) < S)) continue;
            const Vec2 d = b - a;
            if (detailEvenOdd(m + Vec2{-d.y, d.x} / len * (50 * u), fp)) out.push_back({a, b, za});
            else out.push_back({b, a, za});
        }
    }
    return out;
}

GroupList edgeGroups(const BIMElement& e, const RoofShape& shape, double zb, double tv, bool flat, const EdgeSpec& spec,
                     double overhang, double unit) {
    if (!(spec.fasciaDepth > 0) && !(spec.gutterSize > 0) && !spec.soffit) return {};
    MeshAcc fascia, gutter, soffit;
    const auto edges = eaveEdges(shape, flat);
    const double fd = std::max(spec.fasciaDepth, tv), t = spec.gutterSize;
    const auto gutterOutline = t > 0 ? ProfileLibrary::builtin(spec.gutterProfile, t, 0.75 * t) : std::nullopt;
    std::vector<Vec2> gutterSection;
    if (gutterOutline) {
        const double cx = GeometryOps::centroid(*gutterOutline).x;
        double ymax = -kInfinity;
        for (Vec2 p : *gutterOutline) ymax = std::max(ymax, p.y);
        for (Vec2 p : *gutterOutline) gutterSection.push_back({cx - p.x, p.y - ymax});
    }
    for (const EaveEdge& edge : edges) {
        const Vec2 a = edge.start, b = edge.end;
        const double len = a.distance(b);
        if (!(len > 0)) continue;
        const Vec2 o = Vec2{b.y - a.y, -(b.x - a.x)} / len;
        const double zTop = edge.z + zb + tv;
        if (spec.fasciaDepth > 0) {
            const double N = spec.fasciaThickness;
            fascia.prism({a, b, b + o * N, a + o * N}, {}, zTop - fd, zTop, false, true);
        }
        if (!gutterSection.empty()) {
            const double off = spec.fasciaDepth > 0 ? spec.fasciaThickness + 0.5 * t : 0.5 * t;
            const Vec2 p0 = a + o * off, p1 = b + o * off;
            const double z = zTop - 0.1 * t;
            SweepMesh::sweep(gutterSection, {{p0.x, p0.y, z}, {p1.x, p1.y, z}}, {0, 0, 1}, false, gutter);
        }
    }
    if (spec.soffit && overhang > 1e-9) {
        double zmin = edges.empty() ? 0 : kInfinity;
        for (const EaveEdge& edge : edges) zmin = std::min(zmin, edge.z);
        std::vector<Vec2> hole = RG::dedupe(shape.boundary, true, 1e-9);
        if (hole.size() >= 3) {
            if (GeometryOps::signedArea(hole) > 0) std::reverse(hole.begin(), hole.end());
            soffit.prism(shape.footprint, {hole}, zb + zmin - 18 * unit, zb + zmin, false, true);
        }
    }
    GroupList out;
    if (auto g = std::move(fascia).group(e.id, "fascia", detailMaterial(e, "fasciaMaterial", "Wood"))) out.push_back(std::move(*g));
    if (auto g = std::move(gutter).group(e.id, "gutter", detailMaterial(e, "gutterMaterial", "Aluminium")))
        out.push_back(std::move(*g));
    if (auto g = std::move(soffit).group(e.id, "soffit", detailMaterial(e, "soffitMaterial", "Wood"))) out.push_back(std::move(*g));
    return out;
}

GroupList groups(const BIMElement& e, const RoofGeom& g, double elev, const BIMContext& ctx) {
    const ZorvaDocument& doc = ctx.doc();
    std::vector<std::vector<Vec2>> holes;
    const RoofShape* cached = ctx.roof(e.id);
    std::optional<RoofShape> made;
    if (!ctx.shafts().empty() || !ctx.skylights().empty()) {
        if (!cached) made = RoofShapes::faces(g);
        holes = ctx.holesOf(e, BBox2((cached ? *cached : *made).footprint));
    }
    const auto name = e.props.count("slabType") ? detailProp(e, "slabType") : detailProp(e, "roofType");
    const bool typed = doc.slabType(name).has_value();
    const double unit = unitFactor(doc);
    const EdgeSpec spec = edgeSpec(e, unit);
    if (!typed && holes.empty() && !(spec.fasciaDepth > 0) && !(spec.gutterSize > 0) && !spec.soffit)
        return MeshBuilder::roofGroups(e, g, elev);
    const RoofShape shape = cached ? *cached : made ? *made : RoofShapes::faces(g);
    if (shape.footprint.size() < 3) return {};
    const double zb = elev + g.baseOffset;
    bool flat = g.kind == RoofKind::flat;
    if (!flat) {
        flat = true;
        for (const RoofFace& f : shape.faces)
            if (!(f.grad.length() < 1e-12)) flat = false;
    }
    const double tv = flat ? std::max(g.thickness, 0.001)
                           : g.thickness / std::max(std::cos(std::min(g.pitch, 85.0) * kPi / 180), 0.05);
    MaterialAccs accs;
    for (const Band& band : bands(e, tv, doc)) {
        if (!(band.hi - band.lo > 1e-9)) continue;
        MeshAcc& acc = accs.of(band.material);
        if (flat) acc.prism(shape.footprint, holes, zb + band.lo, zb + band.hi, false, true);
        else shell(shape, zb, band.lo, band.hi, holes, acc);
    }
    GroupList out = std::move(accs).groups(e.id, e.typeName());
    for (auto& grp : edgeGroups(e, shape, zb, tv, flat, spec, g.overhang, unit)) out.push_back(std::move(grp));
    return out;
}

std::optional<FaceUnder> face(Vec2 p, const BIMElement& roof, const ZorvaDocument& doc) {
    const auto* g = std::get_if<RoofGeom>(&roof.geometry.value);
    if (!g) return std::nullopt;
    const RoofShape shape = RoofShapes::faces(*g);
    bool flat = g->kind == RoofKind::flat;
    if (!flat) {
        flat = true;
        for (const RoofFace& f : shape.faces)
            if (!(f.grad.length() < 1e-12)) flat = false;
    }
    const double tv = flat ? g->thickness : g->thickness / std::max(std::cos(std::min(g->pitch, 85.0) * kPi / 180), 0.05);
    const auto level = doc.level(roof.level);
    const double base = (level ? level->elevation : 0) + g->baseOffset;
    for (const RoofFace& f : shape.faces)
        if (f.poly.size() >= 3 && detailEvenOdd(p, f.poly)) return FaceUnder{f.grad, base + f.height(p), tv};
    return std::nullopt;
}

std::pair<std::vector<Vec2>, std::vector<Vec2>> skylightOutlines(const ComponentGeom& c, double unit) {
    std::vector<Vec2> outer = ElementOutlines::componentPoly(c);
    const double fw = std::min(0.25 * std::min(c.size.x, c.size.y), 80 * unit);
    std::vector<Vec2> ccw = outer;
    if (!(GeometryOps::signedArea(ccw) > 0)) std::reverse(ccw.begin(), ccw.end());
    return {std::move(outer), RG::offsetPolygon(ccw, -fw)};
}

GroupList skylightGroups(const BIMElement& e, const ComponentGeom& c, const ZorvaDocument& doc) {
    const auto it = e.props.find("host");
    if (it == e.props.end()) return {};
    std::int64_t hostId = 0;
    const auto [end, ec] = std::from_chars(it->second.data(), it->second.data() + it->second.size(), hostId);
    if (ec != std::errc() || end != it->second.data() + it->second.size()) return {};
    const auto host = doc.element(hostId);
    if (!host) return {};
    const auto under = face(c.position, *host, doc);
    if (!under) return {};
    const double s = under->grad.length();
    const double phi = std::atan(s) * 180 / kPi;
    const double theta = s > 1e-12 ? std::atan2(under->grad.y, under->grad.x) : 0;
    const auto level = doc.level(e.level);
    const double levelElev = level ? level->elevation : 0;
    const double unit = unitFactor(doc);
    auto [outer, inner] = skylightOutlines(c, unit);
    const double zTop = under->zUnder + under->tv + 120 * unit - levelElev;
    const double cphi = std::cos(phi * kPi / 180);
    SlabGeom frame;
    frame.boundary = outer;
    frame.holes = {std::vector<Vec2>(inner.rbegin(), inner.rend())};
    frame.thickness = (120 * unit + under->tv) * cphi;
    frame.topOffset = zTop;
    frame.slope = phi;
    frame.slopeDirection = theta;
    frame.slopeOrigin = c.position;
    MeshAcc frameAcc, glassAcc;
    MeshBuilder::slopedSlab(frame, levelElev, frameAcc);
    SlabGeom glass = frame;
    glass.boundary = inner;
    glass.holes.clear();
    glass.thickness = 12 * unit * cphi;
    glass.topOffset = zTop - 20 * unit;
    MeshBuilder::slopedSlab(glass, levelElev, glassAcc);
    GroupList out;
    if (auto g = std::move(frameAcc).group(e.id, "skylight", e.material.value_or("Aluminium"))) out.push_back(std::move(*g));
    if (auto g = std::move(glassAcc).group(e.id, "skylight", "Glass")) out.push_back(std::move(*g));
    return out;
}

}  // namespace RoofDetails
}  // namespace zorva
