#pragma once
// Plan items of the building details drawn over drafting entities and
// elements: the cross of a shaft, skylights, slab edge profiles. Start-up calls install() once; calling it
// again changes nothing.

#include "engine/Render/DrawList.h"

#include <vector>

namespace zorva {

struct ComponentGeom;
struct Entity;
struct SlabGeom;

namespace PlanDetails {

// The two diagonals of a shaft's box clipped to its outline, 0.18 mm;
// nothing for an entity that is no usable shaft.
std::vector<DrawItem> shaftCross(const Entity& e, RGBA color);
// A skylight in plan: its outline, and its inset frame with one diagonal
// when the inset keeps four corners.
std::vector<DrawItem> skylightPlan(const ComponentGeom& c, RGBA color, double unit);
// The plan outlines of a slab's edge profiles, closed, in the given style.
std::vector<DrawItem> slabEdgeItems(const SlabGeom& slab, const StrokeStyle& style);
void install();

}  // namespace PlanDetails
}  // namespace zorva
