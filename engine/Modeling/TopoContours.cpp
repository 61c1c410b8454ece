#include "engine/Math/TextCase.h"
#include "engine/Math/TextGlob.h"
#include "engine/Math/TextValues.h"
#include "engine/Geometry/GeometryOps.h"
#include "engine/Model/Document.h"
#include "engine/Modeling/Terrain.h"

#include <cmath>

namespace zorva::TopoContours {

namespace {

// A drawing's segments are a few metres at steps of centimetres; a step out
// of proportion would ask for billions of points.
constexpr double kMaxInsertedPerSegment = 100000;

std::optional<std::vector<double>> contourHeights(const Entity& e) {
    const auto it = e.props.find("vertexZ");
    if (it == e.props.end()) return std::nullopt;
    std::vector<double> out;
    std::string_view rest = it->second;
    while (true) {
        const std::size_t comma = rest.find(',');
        const std::string_view piece = TextValues::trim(rest.substr(0, comma));
        if (!piece.empty())
            if (auto v = TextValues::number(piece)) out.push_back(*v);
        if (comma == std::string_view::npos) break;
        rest.remove_prefix(comma + 1);
    }
    return out;
}

// k = ⌊d / step⌋ points evenly between a and b (exclusive), when d > step.
void insertBetween(std::vector<Vec3>& out, Vec3 a, Vec3 b, double step) {
    if (!(step > 0)) return;
    const double d = (b.xy() - a.xy()).length();
    if (!(d > step)) return;
    const double k = std::min(std::floor(d / step), kMaxInsertedPerSegment);
    for (double j = 1; j <= k; ++j) out.push_back(a + (b - a) * (j / (k + 1)));
}

}  // namespace

bool wildcard(std::string_view pattern, std::string_view name) {
    return SettingsCommands::glob(TextCase::upper(pattern), TextCase::upper(name));
}

std::vector<Vec3> points(const Entity& entity, const ZorvaDocument& doc, double elevation, double step) {
    std::vector<Vec3> out;
    const auto heights = contourHeights(entity);
    const auto* poly = entity.geometry.as<PolylineGeom>();
    if (heights && poly && heights->size() == poly->vertices.size()) {
        const auto& vs = poly->vertices;
        for (std::size_t i = 0; i < vs.size(); ++i) {
            const Vec3 a{vs[i].p.x, vs[i].p.y, (*heights)[i]};
            out.push_back(a);
            const bool hasNext = i + 1 < vs.size() || poly->closed;
            if (!hasNext) continue;
            const std::size_t j = (i + 1) % vs.size();
            insertBetween(out, a, {vs[j].p.x, vs[j].p.y, (*heights)[j]}, step);
        }
        return out;
    }
    for (const auto& run : GeometryOps::tessellate(entity.geometry, &doc, 0)) {
        if (run.size() < 2) continue;
        for (std::size_t j = 0; j < run.size(); ++j) {
            const Vec3 a{run[j].x, run[j].y, elevation};
            out.push_back(a);
            if (j + 1 < run.size()) insertBetween(out, a, {run[j + 1].x, run[j + 1].y, elevation}, step);
        }
    }
    return out;
}

}  // namespace zorva::TopoContours
