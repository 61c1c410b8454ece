#pragma once
// True-size SVG in millimetres for laser cutters and CNC software: the
// model-space curves scaled from drawing units to millimetres of material,
// joined into continuous paths, engraved (blue) or cut (red), the cut
// outlines moved outward (or into holes) by half the kerf. LASEREXPORT and the
// "laser", "lasersvg" and "cnc" rows of the export dispatch write it.

#include "engine/Commands/CommandDef.h"
#include "engine/Math/Vector.h"
#include "engine/Model/Entity.h"

#include <set>
#include <string>
#include <vector>

namespace zorva {

struct ZorvaDocument;

struct LaserOptions {
    double scale = 1;  // drawing units per millimetre of material
    double kerf = 0;   // millimetres; 0: no compensation
    std::set<std::string> layers;  // compared ignoring case; empty: every shown layer

    // LASERSCALE (above 0, else 1) and LASERKERF (0 or more, else 0); no layers.
    static LaserOptions from(const ZorvaDocument& doc);

    friend bool operator==(const LaserOptions&, const LaserOptions&) = default;
};

namespace LaserExporter {

struct Result {
    std::string svg;
    int cutPaths = 0;
    int engravePaths = 0;
    int skipped = 0;  // texts, hatches, dimensions and other objects that cannot be cut
    Vec2 size;        // the sheet in millimetres, margins included
};

Result exportOutlines(const ZorvaDocument& doc, const LaserOptions& options);
// Layers named *ENGRAV*, *SCORE*, *ETCH*, or a blue colour (its layer's for
// ByLayer and ByBlock).
bool isEngrave(const Entity& entity, const ZorvaDocument& doc);
// Closed contours offset by half the kerf: outward, or into a hole when the
// contour lies inside an odd number of others. Same length and order.
std::vector<Geometry> compensate(const std::vector<Geometry>& geometries, double kerf);

CommandDef command();
// Fills the "laser", "lasersvg" and "cnc" rows of the export dispatch.
void registerExport();

}  // namespace LaserExporter
}  // namespace zorva
