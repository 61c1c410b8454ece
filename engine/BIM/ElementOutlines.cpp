#include "engine/BIM/ElementOutlines.h"

#include "engine/Geometry/PointLists.h"
#include "engine/Model/BuildingTypes.h"
#include "engine/Model/Document.h"

#include <cmath>

namespace zorva::ElementOutlines {

std::vector<Vec2> componentPoly(const ComponentGeom& c) {
    const double x = c.size.x / 2, y = c.size.y / 2;
    std::vector<Vec2> out{{-x, -y}, {x, -y}, {x, y}, {-x, y}};
    for (Vec2& p : out) p = c.position + p.rotated(c.rotation);
    return out;
}

std::vector<Vec2> beamPoly(const BeamGeom& beam) {
    const Vec2 d = (beam.end - beam.start).normalized();
    if (d == Vec2::zero) return {};
    const Vec2 n = d.perp() * (std::fabs(beam.width) / 2);
    return {beam.start - n, beam.end - n, beam.end + n, beam.start + n};
}

std::vector<Vec2> columnPoly(const ColumnGeom& column) {
    if (column.round) return RG::circle(column.position, std::fabs(column.width) / 2, 0);
    const double x = std::fabs(column.width) / 2, y = std::fabs(column.depth) / 2;
    std::vector<Vec2> out{{-x, -y}, {x, -y}, {x, y}, {-x, y}};
    for (Vec2& p : out) p = column.position + p.rotated(column.rotation);
    return out;
}

namespace {

bool wrapFlag(const BIMElement& element, const ZorvaDocument& doc, const char* prop, std::string_view variable) {
    if (auto it = element.props.find(prop); it != element.props.end()) {
        if (it->second == "1") return true;
        if (it->second == "0") return false;
    }
    return doc.variable(variable) == "1";
}

}  // namespace

bool wrapsEnds(const BIMElement& element, const ZorvaDocument& doc) {
    return wrapFlag(element, doc, "wrapEnds", "WALLWRAPENDS");
}

bool wrapsInserts(const BIMElement& element, const ZorvaDocument& doc) {
    return wrapFlag(element, doc, "wrapInserts", "WALLWRAP");
}

LayerWrap layerWrap(const BIMElement& wall, const ZorvaDocument& doc, double h) {
    const auto* g = std::get_if<WallGeom>(&wall.geometry.value);
    if (!g || !g->wallType) return {};
    for (const WallType& type : doc.wallTypes) {
        if (type.name != *g->wallType) continue;
        const double total = type.thickness();
        if (!(total > 1e-9)) return {};
        const double scale = 2 * h / total;
        double u1 = 0, u2 = 0;
        for (const auto& ply : type.plies) {
            if (ply.function != "Finish") break;
            u1 += ply.thickness * scale;
        }
        for (auto it = type.plies.rbegin(); it != type.plies.rend(); ++it) {
            if (it->function != "Finish") break;
            u2 += it->thickness * scale;
        }
        if (!(u1 + u2 > 1e-9 && u1 + u2 < 2 * h - 1e-9)) return {};
        return {true, std::max(u1, u2), h - u1, u2 - h};
    }
    return {};
}

}  // namespace zorva::ElementOutlines
