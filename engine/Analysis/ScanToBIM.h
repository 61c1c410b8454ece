#pragma once
// Building geometry from scanned points: planes detected in the cloud
// become straight walls where they stand upright and floor outlines where
// they lie flat. Also the gathering of a document's point-cloud points (point
// entities with their height in props "z") for the point-cloud commands.
// Nothing here changes a document.

#include "engine/Math/Vector.h"
#include "engine/Model/Document.h"
#include "engine/Model/WallRecords.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zorva {

namespace ScanToBIM {

struct Slab {
    std::vector<Vec2> boundary;  // convex, counter-clockwise, not closed
    double elevation = 0;        // z of the plane's centroid
    friend bool operator==(const Slab&, const Slab&) = default;
};

struct Result {
    std::vector<WallGeom> walls;
    std::vector<Slab> slabs;
    std::int64_t planes = 0;  // every plane detected, also those that gave nothing
};

// Walls longer and taller than 4 × tolerance, floor outlines larger than
// 100 × tolerance², from at most 20 planes (400 iterations, seed 42).
Result fit(const std::vector<Vec3>& points, double tolerance, std::int64_t minInliers, double wallThickness);

// Monotone chain: counter-clockwise from the lowest x (then y), collinear and
// duplicate points removed. Points with a non-finite coordinate are left out.
std::vector<Vec2> convexHull(const std::vector<Vec2>& points);

struct CloudPoints {
    std::vector<Vec3> points;
    std::vector<std::int64_t> ids;
};

// Every point entity (on `layer`, any case, when given), z from props "z"
// or 0 when it does not read as a number.
CloudPoints cloudPoints(const ZorvaDocument& doc, const std::optional<std::string>& layer);

}  // namespace ScanToBIM

namespace PointCloudCommands {

struct CloudEntry {
    std::int64_t index = 0;  // position in the document's entity list
    Vec3 pt;
    friend bool operator==(const CloudEntry&, const CloudEntry&) = default;
};

// The point entities whose props "z" reads as a number, in document order.
std::vector<CloudEntry> cloud(const ZorvaDocument& doc);

}  // namespace PointCloudCommands
}  // namespace zorva
