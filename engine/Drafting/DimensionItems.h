#pragma once
// Draw items of dimensions whose style carries extras (unit formats,
// tolerances, alternate units, inspection frames, a text style or a fit
// layout): the shared dimension drawing under the extras' layout, with the
// composed text in the extras' text style and its frame.

#include "engine/Model/Color.h"
#include "engine/Render/DrawList.h"

#include <map>
#include <string>
#include <vector>

namespace zorva {

struct DimensionGeom;
struct ZorvaDocument;

namespace DraftRendering {

std::vector<DrawItem> dimensionItems(const DimensionGeom& dimension, const std::map<std::string, std::string>& props,
                                     const ZorvaDocument& doc, RGBA color, double lineweight);

// Fills the drafting renderer's dimension slots. Called once at start-up.
void installDimensionItems();

}  // namespace DraftRendering
}  // namespace zorva
