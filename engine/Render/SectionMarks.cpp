// Section marks and terrain contours.
//
// Section mark sizes are paper millimetres (a 350 mm bubble radius reads as
// 0.35 model units in a metre drawing); s converts them to model units.

#include "engine/Render/SectionMarks.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/Geometry/CommandGeometry.h"
#include "engine/Geometry/PointLists.h"
#include "engine/Math/Format.h"
#include "engine/Math/TextCase.h"
#include "engine/Model/Document.h"
#include "engine/Model/Solid.h"
#include "engine/Modeling/MeshTools.h"
#include "engine/Modeling/Terrain.h"
#include "engine/Render/DrawList.h"
#include "engine/Render/RenderHooks.h"

namespace zorva::Annotations {

namespace {

// The end points of a section polyline; none unless they are 1e-9 apart.
std::optional<std::pair<Vec2, Vec2>> sectionEnds(const Entity& e) {
    const auto* poly = e.geometry.as<PolylineGeom>();
    if (!poly || poly->vertices.size() < 2) return std::nullopt;
    const Vec2 a = poly->vertices.front().p, b = poly->vertices.back().p;
    if (a.distance(b) <= 1e-9) return std::nullopt;
    return std::pair{a, b};
}

// Moved 40 % towards mid grey, alpha 40 % towards opaque.
RGBA minorContourColor(RGBA c) {
    auto toward = [](double x, double target) { return x + 0.4 * (target - x); };
    RGBA out = c;
    out.r = toward(c.r, 0.5), out.g = toward(c.g, 0.5), out.b = toward(c.b, 0.5), out.a = toward(c.a, 1);
    return out;
}

double turnPositive(double angle) {
    angle = std::fmod(angle, 2 * std::numbers::pi);
    return angle < 0 ? angle + 2 * std::numbers::pi : angle;
}

TextGeom annotationText(Vec2 at, double height, double rotation, std::string content, VAlign valign) {
    TextGeom t;
    t.position = at;
    t.height = height;
    t.rotation = rotation;
    t.content = std::move(content);
    t.style = "Standard";
    t.halign = HAlign::center;
    t.valign = valign;
    return t;
}

}  // namespace

std::optional<std::pair<Vec2, Vec2>> sectionLine(const ZorvaDocument& doc) {
    const std::string active = TextCase::lower(doc.variable("SECTION").value_or(""));
    const Entity* chosen = nullptr;
    for (const Entity& e : doc.entities) {
        const auto it = e.props.find("sectionMark");
        if (it == e.props.end()) continue;
        if (!chosen) chosen = &e;
        if (TextCase::lower(it->second) == active) {
            chosen = &e;
            break;
        }
    }
    if (!chosen) return std::nullopt;
    return sectionEnds(*chosen);
}

std::vector<DrawItem> sectionItems(const Entity& mark, const ZorvaDocument& doc, RGBA color, double lineweight) {
    const auto ends = sectionEnds(mark);
    if (!ends) return {};
    const auto [a, b] = *ends;
    const double s = 1 / mm(doc.units);
    const double R = 350 * s;
    const auto it = mark.props.find("sectionMark");
    const std::string label = it == mark.props.end() ? std::string("A") : it->second;
    const Vec2 d = (b - a) * (1 / a.distance(b));
    const Vec2 n{-d.y, d.x};

    std::vector<DrawItem> items;
    items.push_back(DrawItem::stroke({a, b}, false, {color, 0.18, {1200 * s, -200 * s, 150 * s, -200 * s}}));
    const StrokeStyle thick{color, std::max(lineweight, 0.5), {}};
    items.push_back(DrawItem::stroke({a, a + d * (3 * R)}, false, thick));
    items.push_back(DrawItem::stroke({b - d * (3 * R), b}, false, thick));
    for (const auto& [end, sign] : {std::pair{a, -1.0}, std::pair{b, 1.0}}) {
        const Vec2 c = end + d * (sign * R);
        items.push_back(DrawItem::stroke(RG::circle(c, R, 40), true, {color, 0.25, {}}));
        items.push_back(DrawItem::text(annotationText(c, 0.9 * R, 0, label, VAlign::middle), "Helvetica", color));
        items.push_back(DrawItem::fill({{c + d * (0.9 * R), c + n * (1.9 * R), c - d * (0.9 * R)}}, color));
    }
    return items;
}

std::vector<DrawItem> terrainItems(const SolidGeom& solid, double interval, int major, const ZorvaDocument& doc,
                                   RGBA color, double lineweight, bool showLabels) {
    std::vector<DrawItem> items;
    const double mmPerUnit = mm(doc.units);
    const double s = 1 / mmPerUnit;
    const RGBA minorColor = minorContourColor(color);
    const auto levels =
        Terrain::contours(solid.meshVertices, solid.meshTriangles, interval, solid.origin.z + 0.01 * interval);
    for (const auto& level : levels) {
        const double k = std::round(level.z / interval);
        const bool isMajor = major > 0 && std::fmod(k, double(major)) == 0;
        const StrokeStyle pen = isMajor ? StrokeStyle{color, std::max(0.35, lineweight), {}} : StrokeStyle{minorColor, 0.13, {}};
        for (const auto& line : level.lines) {
            if (line.size() < 2) continue;
            items.push_back(DrawItem::stroke(line, false, pen));
            if (!isMajor || !showLabels) continue;
            const auto mid = CommandHelpers::pointAlong(line, 0.5);
            double theta = turnPositive(std::atan2(mid.direction.y, mid.direction.x));
            if (std::numbers::pi / 2 + 1e-9 < theta && theta <= 3 * std::numbers::pi / 2 + 1e-9)
                theta = turnPositive(theta - std::numbers::pi);
            items.push_back(DrawItem::text(
                annotationText(mid.point, 200 * s, theta, fmt(level.z * mmPerUnit / 1000, 2), VAlign::bottom),
                "Helvetica", color));
        }
    }
    for (const auto& edge : MeshTools::featureEdges(solid.meshVertices, solid.meshTriangles, 80)) {
        if (edge.size() < 2) continue;
        std::vector<Vec2> plan;
        for (const Vec3& p : edge) plan.push_back({p.x, p.y});
        if (plan[0].distance(plan[1]) <= 1e-9) continue;
        items.push_back(DrawItem::stroke(std::move(plan), false, {color, 0.25, {}}));
    }
    return items;
}

void installSectionMarks() {
    auto& hooks = RenderServices::hooks();
    hooks.sectionItems = sectionItems;
    hooks.terrainItems = terrainItems;
}

}  // namespace zorva::Annotations
