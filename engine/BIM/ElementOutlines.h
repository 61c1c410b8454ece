#pragma once
// Plan outlines of placed elements and the wrapping of a layered wall's
// finish layers, shared by plan drawing and the mesh builder.

#include "engine/Math/Vector.h"

#include <vector>

namespace zorva {

struct BIMElement;
struct ZorvaDocument;
struct ComponentGeom;
struct BeamGeom;
struct ColumnGeom;

namespace ElementOutlines {

// The size.x × size.y rectangle centred on the position and turned by the
// rotation: (-x/2,-y/2), (x/2,-y/2), (x/2,y/2), (-x/2,y/2) of its own frame.
std::vector<Vec2> componentPoly(const ComponentGeom& component);
// The rectangle of the beam's width about its axis, counter-clockwise; empty
// for a beam shorter than 1e-9.
std::vector<Vec2> beamPoly(const BeamGeom& beam);
// The column's section at its position and rotation: its rectangle, or a
// circle of its width when round, counter-clockwise.
std::vector<Vec2> columnPoly(const ColumnGeom& column);

// Whether a wall's layers wrap at its free ends ("wrapEnds" prop "1" or "0",
// else WALLWRAPENDS = "1") and at its inserts ("wrapInserts", WALLWRAP).
bool wrapsEnds(const BIMElement& element, const ZorvaDocument& doc);
bool wrapsInserts(const BIMElement& element, const ZorvaDocument& doc);

// How far a wall's finish layers wrap: with u1 and u2 the leading and
// trailing "Finish" plies of its wall type scaled to fill 2h, enabled when
// 0 < u1 + u2 < 2h; then width = max(u1, u2) and the core lies between
// bottom = u2 − h and top = h − u1.
struct LayerWrap {
    bool enabled = false;
    double width = 0;
    double top = 0;
    double bottom = 0;
};
LayerWrap layerWrap(const BIMElement& wall, const ZorvaDocument& doc, double h);

}  // namespace ElementOutlines
}  // namespace zorva
