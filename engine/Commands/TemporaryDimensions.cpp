#include "engine/Commands/TemporaryDimensions.h"

#include "engine/Drafting/PickFilter.h"
#include "engine/Geometry/Grips.h"
#include "engine/Model/ElementTransform.h"

#include <cmath>

namespace zorva {

void hashAppend(Hasher& h, const TemporaryDimension& d) {
    hashAppend(h, d.id);
    hashAppend(h, d.reference);
    hashAppend(h, d.from);
    hashAppend(h, d.to);
    hashAppend(h, d.direction);
}

namespace TemporaryDimensions {

namespace {

constexpr double straight = 1e-9;  // largest bulge still drawn as a straight line

std::optional<std::pair<Vec2, Vec2>> lineOf(Vec2 start, Vec2 end) {
    const Vec2 d = end - start;
    const double length = d.length();
    if (!(length > 0) || !std::isfinite(length)) return std::nullopt;
    return std::pair{start, d / length};
}

struct Reference {
    std::int64_t id;
    Vec2 origin;
    Vec2 direction;
};

struct Nearest {
    const Reference* line = nullptr;
    double distance = 0;  // signed
    Vec2 foot;
};

}  // namespace

std::optional<std::pair<Vec2, Vec2>> locationLine(const BIMElement& element) {
    return std::visit(
        [](const auto& g) -> std::optional<std::pair<Vec2, Vec2>> {
            using G = std::decay_t<decltype(g)>;
            if constexpr (std::is_same_v<G, WallGeom>) {
                if (std::fabs(g.bulge) < straight) return lineOf(g.start, g.end);
            } else if constexpr (std::is_same_v<G, BeamGeom> || std::is_same_v<G, CurtainWallGeom>) {
                return lineOf(g.start, g.end);
            } else if constexpr (std::is_same_v<G, GridLineGeom>) {
                // A bent grid line runs through its bends, not along start -> end.
                if (std::fabs(g.bulge) < straight && g.bends.empty()) return lineOf(g.start, g.end);
            }
            return std::nullopt;
        },
        element.geometry.value);
}

std::vector<TemporaryDimension> temporaryDimensions(const Editor& editor, std::int64_t id) {
    const ZorvaDocument& doc = editor.doc();
    const auto element = doc.element(id);
    if (!element) return {};

    std::vector<Reference> references;
    for (const BIMElement& other : doc.elements) {
        if (other.id == id || other.level != element->level) continue;
        if (auto line = locationLine(other)) references.push_back({other.id, line->first, line->second});
    }

    const std::vector<Vec2> grips = ElementGrips::points(*element, doc);
    Vec2 measured;
    std::vector<Vec2> normals;
    if (auto line = locationLine(*element)) {
        measured = grips.size() > 2 ? grips[2] : line->first;
        normals = {line->second.perp()};
    } else {
        if (grips.empty()) return {};
        measured = grips.front();
        normals = {{1, 0}, {0, 1}};
    }

    std::vector<TemporaryDimension> dimensions;
    for (Vec2 n : normals) {
        Nearest sides[2];  // side -1, side +1
        for (const Reference& ref : references) {
            // Parallel to the measured line: the reference runs across the normal.
            if (!(std::fabs(n.y * ref.direction.x - n.x * ref.direction.y) > 0.999999)) continue;
            const Vec2 foot = ref.origin + ref.direction * (measured - ref.origin).dot(ref.direction);
            const double s = (measured - foot).dot(n);
            if (!(std::fabs(s) > 1e-9)) continue;
            Nearest& kept = sides[s < 0 ? 0 : 1];
            if (!kept.line || std::fabs(s) < std::fabs(kept.distance)) kept = {&ref, s, foot};
        }
        for (const Nearest& side : sides) {
            if (!side.line) continue;
            const Vec2 d = measured - side.foot;
            const double length = d.length();
            dimensions.push_back({id, side.line->id, side.foot, measured, length > 1e-9 ? d / length : Vec2::zero});
        }
    }
    return dimensions;
}

bool applyTemporaryDimension(Editor& editor, const TemporaryDimension& dimension, double value) {
    if (!(value > 0) || !std::isfinite(value)) return false;
    if (!editor.doc().element(dimension.id) || !Picking::isSelectable(editor.doc(), dimension.id)) return false;
    const Vec2 move = dimension.direction * (value - dimension.value());
    if (!(move.length() > 1e-12) || !std::isfinite(move.length())) return false;
    editor.transaction("Temporary Dimension", [&](ZorvaDocument& copy) {
        if (auto i = copy.elementIndex(dimension.id)) {
            BIMElement& element = copy.elements.mut(*i);
            element.geometry = CommandHelpers::transform(element.geometry, Transform2D::translation(move));
        }
    });
    return true;
}

}  // namespace TemporaryDimensions

}  // namespace zorva
