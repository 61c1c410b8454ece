#pragma once
// What a sheet's viewport shows, as draw entries in model units: the plan of
// a level, its reflected ceiling plan, or a projection of the model's meshes
// for the elevations, sections and 3D views.

#include "engine/Render/DrawList.h"

#include <vector>

namespace zorva {

struct ZorvaDocument;
struct Viewport;

namespace Presentation {

// Plan and ceiling views draw the viewport's level (the current one when it
// names none); the ceiling view as a reflected ceiling plan. Elevations and
// sections project the model's feature edges onto the facade seen (a section
// without a cut plane shows as the south elevation); axonometric and
// perspective views draw an isometric projection. A model without extent
// gives an empty list.
std::vector<DrawEntry> viewportEntries(const ZorvaDocument& doc, const Viewport& viewport);

}  // namespace Presentation
}  // namespace zorva
