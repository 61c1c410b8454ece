#include "engine/BIM/WallPlies.h"

#include "engine/BIM/BIMContext.h"
#include "engine/BIM/SweepMesh.h"
#include "engine/BIM/WallShapes.h"
#include "engine/Geometry/CSG.h"
#include "engine/Geometry/GeometryOps.h"
#include "engine/Geometry/PolygonBoolean.h"
#include "engine/Math/TextCase.h"
#include "engine/Model/BuildingTypes.h"
#include "engine/Model/Document.h"

#include <algorithm>
#include <cmath>

namespace zorva::WallPlies {

std::vector<WallBand> bands(const WallGeom& g, const ZorvaDocument& doc, double h) {
    const std::vector<WallBand> whole{WallBand{std::nullopt, h, -h}};
    std::string level = doc.variable("DETAILLEVEL").value_or("medium");
    std::transform(level.begin(), level.end(), level.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    if (level == "coarse" || !g.wallType) return whole;
    const WallType* type = nullptr;
    for (const WallType& t : doc.wallTypes)
        if (t.name == *g.wallType) {
            type = &t;
            break;
        }
    if (!type || type->plies.size() <= 1) return whole;
    // A thickness that is not a finite positive number is no ply at all (the
    // native file stores "inf" and "nan" as numbers).
    auto usable = [](double u) { return std::isfinite(u) && u > 0; };
    double S = 0;
    for (const auto& ply : type->plies)
        if (usable(ply.thickness)) S += ply.thickness;
    if (!(S > 0) || !std::isfinite(S)) return whole;
    std::vector<WallBand> out;
    double t = h;
    for (const auto& ply : type->plies) {
        if (!usable(ply.thickness)) continue;
        const double lo = t - ply.thickness * 2 * h / S;
        out.push_back({ply.material, t, lo});
        t = lo;
    }
    if (out.size() >= 2) {
        out.front().thi = h + std::max(1.0, h);
        out.back().tlo = -(h + std::max(1.0, h));
        return out;
    }
    if (out.size() == 1) return {WallBand{out.front().material, h, -h}};
    return whole;
}

std::vector<Vec2> band(const WallFrame& f, double tlo, double thi) {
    double e = 20 * f.h + 1;
    if (f.isCurved()) e = std::max(0.0, std::min(e, 0.4 * (kTwoPi * std::max(1e-6, f.arcR) - f.L)));
    std::vector<Vec2> poly = f.face(thi, -e, f.L + e);
    const auto lower = f.face(tlo, -e, f.L + e);
    poly.insert(poly.end(), lower.rbegin(), lower.rend());
    return poly;
}

std::vector<std::vector<Vec2>> clip(const std::vector<Vec2>& poly, const WallFrame& f, double tlo, double thi) {
    if (poly.size() <= 2 || !(thi - tlo > 1e-9)) return {};
    std::vector<Vec2> a = poly, b = band(f, tlo, thi);
    if (GeometryOps::signedArea(a) < 0) std::reverse(a.begin(), a.end());
    if (GeometryOps::signedArea(b) < 0) std::reverse(b.begin(), b.end());
    std::vector<std::vector<Vec2>> out;
    for (auto& loop : PolygonBoolean::apply(PolygonBoolean::Op::intersect, {a}, {b}))
        if (loop.size() > 2 && GeometryOps::signedArea(loop) > 1e-9) out.push_back(std::move(loop));
    return out;
}

double revealOvercutLimit(const ZorvaDocument& doc) { return 5 / mm(doc.units); }

void revealCutter(const WallSweep& sweep, const WallFrame& f, double z0, const BIMContext& ctx, MeshAcc& cutter,
                  std::vector<std::vector<Vec3>>& edges) {
    const double T = revealOvercutLimit(ctx.doc());
    const double depth = std::isfinite(sweep.depth) ? sweep.depth : 0;
    const double d = std::max(1e-4, depth);
    const double O = depth < T ? d : T;
    const double D = std::min(0.9 * 2 * f.h, d);
    std::vector<Vec2> section;
    for (Vec2 p : sweep.outline()) section.push_back({p.x <= 1e-9 ? O : -std::min(D, p.x), p.y});
    const double s = sweep.side >= 0 ? 1 : -1;
    const double e = f.isCurved() ? 0 : 2 * f.h + 1;
    const double zr = z0 + (std::isfinite(sweep.elevation) ? sweep.elevation : 0);
    std::vector<Vec2> face = f.face(s * f.h, -e, f.L + e);
    if (s < 0) std::reverse(face.begin(), face.end());
    std::vector<Vec3> path;
    for (Vec2 p : face) path.push_back({p.x, p.y, zr});
    SweepMesh::sweep(section, path, {0, 0, 1}, false, cutter);
    const double height = std::isfinite(sweep.height) ? sweep.height : 0;
    for (double z : {zr, zr + height}) {
        std::vector<Vec3> line;
        for (Vec2 p : f.face(s * f.h, 0, f.L)) line.push_back({p.x, p.y, z});
        edges.push_back(std::move(line));
    }
}

MeshAcc subtract(const MeshAcc& acc, const MeshAcc& cutter, const std::vector<std::vector<Vec3>>& extraEdges) {
    if (acc.mesh.indices.empty() || cutter.mesh.indices.empty()) return acc;
    const auto result =
        CSG::apply(CSG::Operation::subtract, WallShapes::triangles(acc.mesh), WallShapes::triangles(cutter.mesh));
    if (result.empty()) return acc;
    MeshAcc out = WallShapes::fromTriangles(result);
    out.edges = acc.edges;
    out.edges.insert(out.edges.end(), extraEdges.begin(), extraEdges.end());
    return out;
}

}  // namespace zorva::WallPlies
