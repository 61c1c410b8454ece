#pragma once
// Internal to the plan representation: the pen an element is drawn with and
// the symbol drawers by element kind (PlanWalls.cpp, PlanSymbols.cpp).

#include "engine/Model/BIMElement.h"
#include "engine/Render/DrawList.h"

#include <string>
#include <vector>

namespace zorva {

class BIMContext;
struct ZorvaDocument;

namespace PlanSymbols {

// Collects one element's items in its layer's colour, weight and line type.
struct Sheet {
    const BIMContext& ctx;
    const ZorvaDocument& doc;
    const DrawOptions& options;
    const BIMElement& element;
    RGBA color;                 // the layer's (paper ink when for paper)
    double lineweight = 0.25;   // the layer's, millimetres
    std::vector<double> dash;   // the layer's line type, drawing units
    double unit = 1;            // drawing units per millimetre of building
    std::vector<DrawItem> items;

    Sheet(const BIMContext& ctx, const BIMElement& element, const DrawOptions& options);

    StrokeStyle pen() const { return {color, lineweight, dash}; }
    // Secondary lines (swings, treads, glass): the layer's colour, at most 0.18 mm, continuous.
    StrokeStyle thin() const;
    // Hidden and overhead lines: thin and dashed.
    StrokeStyle hidden() const;

    void stroke(std::vector<Vec2> points, bool closed, const StrokeStyle& style);
    // A cut area: poché (or the material's cut pattern) under its outline.
    void cut(const std::vector<std::vector<Vec2>>& loops);
    void fill(std::vector<std::vector<Vec2>> loops, RGBA color);
    // A label centred on a point, lines stacked downwards.
    void label(Vec2 at, const std::vector<std::string>& lines, double height);
};

void wall(Sheet& s, const WallGeom& g);
void opening(Sheet& s, const OpeningGeom& g);
void curtainWall(Sheet& s, const CurtainWallGeom& g);
void slab(Sheet& s, const SlabGeom& g);
void column(Sheet& s, const ColumnGeom& g);
void beam(Sheet& s, const BeamGeom& g);
void roof(Sheet& s, const RoofGeom& g);
void stair(Sheet& s, const StairGeom& g);
void railing(Sheet& s, const RailingGeom& g);
void space(Sheet& s, const SpaceGeom& g);
void component(Sheet& s, const ComponentGeom& g);
void gridLine(Sheet& s, const GridLineGeom& g);

}  // namespace PlanSymbols
}  // namespace zorva
