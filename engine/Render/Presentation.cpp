#include "engine/Render/Presentation.h"

#include "engine/BIM/MeshBuilder.h"
#include "engine/Model/Document.h"
#include "engine/Model/Layouts.h"
#include "engine/Render/DrawListBuilder.h"

#include <cmath>

namespace zorva::Presentation {

namespace {

// The screen position of a model point in a projected view (x right, y up).
Vec2 presentationProject(ViewKind view, const Vec3& p) {
    switch (view) {
        case ViewKind::elevationNorth: return {-p.x, p.z};  // seen from the north, looking south
        case ViewKind::elevationEast: return {p.y, p.z};
        case ViewKind::elevationWest: return {-p.y, p.z};
        case ViewKind::axonometric:
        case ViewKind::perspective: {
            // Isometric: x and y at 30 degrees, z up.
            const double c = std::cos(kPi / 6), s = std::sin(kPi / 6);
            return {(p.x - p.y) * c, (p.x + p.y) * s + p.z};
        }
        default: return {p.x, p.z};  // south elevation and sections
    }
}

std::vector<DrawEntry> projectedEntries(const ZorvaDocument& doc, ViewKind view) {
    std::vector<DrawEntry> out;
    const StrokeStyle style{RGBA{0, 0, 0, 1}, 0.18, {}};
    for (const MeshGroup& group : MeshBuilder::build(doc)) {
        std::vector<DrawItem> items;
        for (const auto& edge : group.edges) {
            if (edge.size() < 2) continue;
            std::vector<Vec2> points;
            points.reserve(edge.size());
            for (const Vec3& p : edge) points.push_back(presentationProject(view, p));
            items.push_back(DrawItem::stroke(std::move(points), false, style));
        }
        if (!items.empty()) out.emplace_back(group.id, std::move(items));
    }
    return out;
}

}  // namespace

std::vector<DrawEntry> viewportEntries(const ZorvaDocument& doc, const Viewport& viewport) {
    DrawOptions options;
    options.level = viewport.level ? viewport.level : std::optional<std::int64_t>(doc.currentLevel);
    options.forPaper = true;
    switch (viewport.view) {
        case ViewKind::plan: return DrawListBuilder::entries(doc, options);
        case ViewKind::ceiling:
            options.showCeilings = true;
            options.reflectedCeiling = true;
            return DrawListBuilder::entries(doc, options);
        default: return projectedEntries(doc, viewport.view);
    }
}

}  // namespace zorva::Presentation
