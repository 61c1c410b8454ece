#pragma once
// The wall commands: WALL, WALLBYLINES, WALLJOIN, CURTAINWALL, NICHE and
// WALLSWEEP. Their rows belong to the architecture table; `install` hands
// the bodies in at start-up, so the table never depends on this file.

#include "engine/Commands/Task.h"
#include "engine/Model/WallRecords.h"

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace zorva {

class Editor;
struct ZorvaDocument;

namespace WallCommands {

// Hands the six bodies to the architecture table. Idempotent.
void install();

Task<void> wall(Editor& ed);
Task<void> wallByLines(Editor& ed);
Task<void> wallJoin(Editor& ed);
Task<void> curtainWall(Editor& ed);
Task<void> niche(Editor& ed);
Task<void> wallSweep(Editor& ed);

// WALLBYLINES after its prompts: one wall per segment of each selected
// curve, the walls of one curve chained. Returns the walls made; `sources`
// collects the curves that gave at least one.
struct WallsFromCurves {
    double thickness = 200;
    double height = 3000;
    WallJustification justification = WallJustification::center;
};
// How closely ellipses and splines are followed: 1% of the thickness, at
// least one millimetre in drawing units.
double curveTolerance(const ZorvaDocument& doc, double thickness);
int wallsFromCurves(ZorvaDocument& doc, const std::vector<std::int64_t>& ids, const WallsFromCurves& options,
                    std::set<std::int64_t>* sources);

// WALLJOIN's clean-up of the listed walls, pair by pair in list order, on
// the document in place. Pairs whose ends lie apart are found from a grid
// of wall ends; `joinEndsAllPairs` tries every pair and gives the same
// result (kept for tests and benchmarks). Returns the pairs changed.
int joinEnds(ZorvaDocument& doc, const std::vector<std::int64_t>& walls);
int joinEndsAllPairs(ZorvaDocument& doc, const std::vector<std::int64_t>& walls);

}  // namespace WallCommands
}  // namespace zorva
