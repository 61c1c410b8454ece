#pragma once
// Plan items of the building details drawn over drafting entities and
// elements (the cross of a shaft). Start-up calls install() once; calling it
// again changes nothing.

#include "engine/Render/DrawList.h"

#include <vector>

namespace zorva {

struct Entity;

namespace PlanDetails {

// The two diagonals of a shaft's box clipped to its outline, 0.18 mm;
// nothing for an entity that is no usable shaft.
std::vector<DrawItem> shaftCross(const Entity& e, RGBA color);
void install();

}  // namespace PlanDetails
}  // namespace zorva
