#pragma once
// How elevations and sections look: line weights by depth, depth cueing
// toward white, dashed hidden edges found by an occluder of projected faces,
// a far clip and level dimensions. All pure: read from the document, return
// values.
//
// The occluder is a bucket grid over the projected triangles, 96 cells along
// the longer side of the view's extent; an edge point is tested only against
// the triangles whose boxes touch its cell. Points on a triangle's edge (within
// a thousandth of the tolerance) are never hidden by it, so a face does not
// hide its own outline.

#include "engine/Math/Vector.h"
#include "engine/Model/Color.h"
#include "engine/Render/DrawList.h"

#include <cstdint>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

namespace zorva {

struct ZorvaDocument;

namespace ViewGraphics {

struct Settings {
    bool lineWeights = true;
    bool hiddenLines = false;
    bool depthCue = false;
    std::optional<double> farClip;  // drawing units of depth
    bool dimensions = false;
    std::vector<double> hiddenDash;  // drawing units: dash, then gap (negative)

    friend bool operator==(const Settings&, const Settings&) = default;
};

inline constexpr RGBA hiddenColor{0.35, 0.35, 0.38, 1};

// ELEVLW, ELEVHIDDEN, DEPTHCUE, ELEVFARCLIP and ELEVDIMS; a 150 mm dash and a
// 75 mm gap in drawing units.
Settings settings(const ZorvaDocument& doc);
// Up to three quarters of the way to white at the far end.
RGBA cue(RGBA color, double depthFraction);
// Millimetres: 0.35 near, 0.25 middle, 0.18 far (0.13 in a section).
double lineweight(double depthFraction, bool cut);

struct Occluder {
    struct Tri {
        Vec2 a, b, c;
        double depth = 0;  // larger is farther from the viewer

        friend bool operator==(const Tri&, const Tri&) = default;
    };

    std::vector<Tri> tris;
    std::unordered_map<std::int64_t, std::vector<std::int32_t>> grid;  // cell key -> triangle indices, ascending
    Vec2 origin;
    double cell = 1;
    std::int64_t cols = 1;

    // Convex faces as fans; polygons of fewer than three points, or with a
    // coordinate or depth that is not finite, are skipped.
    static Occluder make(const std::vector<std::pair<std::vector<Vec2>, double>>& prims);
    // Behind a triangle nearer by more than the tolerance; never for points
    // that are not finite or lie outside every bucket.
    bool isHidden(Vec2 point, double depth, double tolerance) const;
};

// The level chain of an elevation whose drawn extent is the box (y =
// height), with an overall dimension when the chain has two or more parts.
std::vector<DrawEntry> elevationDimensions(const ZorvaDocument& doc, const BBox2& box);

}  // namespace ViewGraphics
}  // namespace zorva
