#pragma once
// Building elements in plan: their outlines (footprints), how far a point
// is from one for picking, and the midpoint of their axis.
//
// Outlines are point runs in drawing coordinates. A closed outline built here
// lists each corner once; rectangles and round columns run counter-clockwise,
// a curved wall's outline follows the sign of its bulge, and outlines taken
// from a stored boundary keep its order.

#include "engine/Math/Vector.h"
#include "engine/Model/BIMElement.h"

#include <optional>
#include <vector>

namespace zorva {
struct ZorvaDocument;
}

namespace zorva::CommandHelpers {

// The wall body: a rectangle about the centre line, or for a curved wall the
// outer side from start to end followed by the inner side back.
std::vector<Vec2> wallRect(const WallGeom& wall);
// The element's plan outline: closed for bodies and areas, open for
// railings, grid lines and components with a path; empty for an opening
// whose host is not a wall of the document.
std::vector<Vec2> footprint(const BIMElement& element, const ZorvaDocument& doc);
// The distance used to pick the element: 0 inside a body's outline; areas
// (slabs, roofs, spaces) are picked by their edges and plan symbol only.
double elementDistance(Vec2 point, const BIMElement& element, const ZorvaDocument& doc);
// The middle of a linear element's axis; an opening's place on its host.
std::optional<Vec2> axisMidpoint(const BIMElement& element, const ZorvaDocument& doc);

}  // namespace zorva::CommandHelpers
