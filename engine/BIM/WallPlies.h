#pragma once
// A wall's build-up meshed layer by layer, and reveals cut into it.
//
// The detail level (DETAILLEVEL: "coarse", "medium" or "fine", any letter
// case; anything else is "medium") decides: at coarse a wall is one band;
// otherwise a wall type of two plies or more is scaled to the wall's actual
// thickness, one band per ply of positive thickness, listed from the left
// face (+h) to the right (−h). The outer two bands reach max(1, h) beyond
// the faces, so clipping never leaves a sliver of face uncovered.

#include "engine/BIM/MeshHooks.h"
#include "engine/BIM/WallFrame.h"

#include <vector>

namespace zorva {

class BIMContext;

namespace WallPlies {

std::vector<WallBand> bands(const WallGeom& g, const ZorvaDocument& doc, double h);
// The plan outline between offsets tlo and thi, reaching past the wall's ends.
std::vector<Vec2> band(const WallFrame& f, double tlo, double thi);
// The outer loops of the polygon inside the band.
std::vector<std::vector<Vec2>> clip(const std::vector<Vec2>& poly, const WallFrame& f, double tlo, double thi);
// 5 mm in the document's units.
double revealOvercutLimit(const ZorvaDocument& doc);
// Adds one reveal's cutting solid (starting outside the face, never deeper
// than 90% of the wall) and the reveal's two lines on the face.
void revealCutter(const WallSweep& sweep, const WallFrame& f, double z0, const BIMContext& ctx, MeshAcc& cutter,
                  std::vector<std::vector<Vec3>>& edges);
// The accumulator less the cutter; unchanged when either is empty or nothing
// would be left.
MeshAcc subtract(const MeshAcc& acc, const MeshAcc& cutter, const std::vector<std::vector<Vec3>>& extraEdges);

}  // namespace WallPlies
}  // namespace zorva
