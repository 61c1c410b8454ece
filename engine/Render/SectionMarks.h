// Section marks and terrain contours, drawn from plain drafting entities.
// A section mark is a polyline carrying "sectionMark" (the section's name);
// a terrain is a mesh solid carrying "contourInterval". Nothing is stored:
// both are drawn afresh from the entity on every call.
#pragma once

#include <optional>
#include <utility>
#include <vector>

#include "engine/Math/Vector.h"
#include "engine/Model/Color.h"

namespace zorva {

struct DrawItem;
struct Entity;
struct SolidGeom;
struct ZorvaDocument;

namespace Annotations {

// The start and end of the active section line: the mark named by the
// variable SECTION (case ignored), else the first mark. None when that mark
// is no polyline of two distinct ends.
std::optional<std::pair<Vec2, Vec2>> sectionLine(const ZorvaDocument& doc);
// The cut line from the first to the last vertex, thick ends, a circled
// label and a view arrow at each end; sizes fixed in paper millimetres.
std::vector<DrawItem> sectionItems(const Entity& mark, const ZorvaDocument& doc, RGBA color, double lineweight);
// Contour lines every `interval`, every `major`-th one heavier (and
// labelled with its elevation in metres when showLabels), then the mesh's
// feature edges.
std::vector<DrawItem> terrainItems(const SolidGeom& solid, double interval, int major, const ZorvaDocument& doc,
                                   RGBA color, double lineweight, bool showLabels);

// Connects sectionItems and terrainItems to the draw list.
void installSectionMarks();

}  // namespace Annotations
}  // namespace zorva
