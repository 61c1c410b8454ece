#pragma once
// The plan representation of building elements: each element's plan symbol
// as draw items, as an architect expects it on a 1:100 plan. Cut elements
// (walls, columns, curtain walls) show their cut area filled and outlined in
// their layer's weight; doors show leaves and swings, windows their sills and
// glass; slabs, stairs and railings are seen from above in projection; roofs,
// beams and ceilings lie above the cut and are dashed; rooms carry their
// label; grid lines their heads.
//
// Colours, weights and line types come from the element's layer. The plan
// context (wall frames, joins, hosted openings) is built once per document
// and shared; see context().

#include "engine/Geometry/PointLists.h"
#include "engine/Math/Vector.h"
#include "engine/Render/DrawList.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zorva {

struct BIMElement;
struct ZorvaDocument;
class BIMContext;

namespace PlanRepresentation {

// The plan context of the document for all levels. The last one built is
// kept, under one lock, with the parts of the document it was built from,
// and returned again while those are unchanged.
std::shared_ptr<const BIMContext> context(const ZorvaDocument& doc);

// The draw items of the element's plan symbol.
std::vector<DrawItem> categoryItems(const BIMElement& element, const BIMContext& ctx, const DrawOptions& options);
// The items restyled by the object style of the element's category, when
// the document has an OBJECTSTYLES table holding one that sets anything.
std::vector<DrawItem> styled(const BIMElement& element, std::vector<DrawItem> items, const ZorvaDocument& doc);
// The plan symbol with the default options in the document's context, styled.
// Never fails; an element that draws nothing gives no items.
std::vector<DrawItem> items(const BIMElement& element, const ZorvaDocument& doc);
// The box of items(); the empty box when nothing is drawn.
BBox2 bounds(const BIMElement& element, const ZorvaDocument& doc);
// The union of the elements' boxes, with one context for all of them.
BBox2 bounds(const std::vector<const BIMElement*>& elements, const ZorvaDocument& doc);
// From a point to the nearest item of items(); infinity when there is none.
double distance(Vec2 point, const BIMElement& element, const ZorvaDocument& doc);
// The plan outline of the wall with that id as drawn, with its joins; empty
// when the id is no wall of the document or the wall has no axis.
std::vector<Vec2> wallOutline(std::int64_t id, const ZorvaDocument& doc);

// The tile joints of a floor finish from props "finishTile" ("300x600" in
// millimetres), clipped to the boundary minus the holes; nothing for other
// texts or when 400 or more tiles would fit along a side.
std::vector<DrawItem> tileGrid(const std::map<std::string, std::string>& props, const std::vector<Vec2>& boundary,
                               const std::vector<std::vector<Vec2>>& holes, const ZorvaDocument& doc, RGBA color);
// offsetPolyline: engine/Geometry/PointLists.h (family forms offset paths too).
// Hidden and overhead lines: 150 mm dash, 75 mm gap in drawing units, times
// the options' line-type scale.
std::vector<double> hiddenDash(const ZorvaDocument& doc, const DrawOptions& options);
// The default scale of a plan pattern: HPSCALE when above 0, else 1 for the
// real-size patterns (AR-) and 15 for the others, over the millimetres per
// drawing unit. Without a document, a millimetre drawing's.
double patternScale(std::string_view pattern, const ZorvaDocument* doc);
// "12.50 m²" for metric drawings, "134.5 ft²" for imperial ones.
std::string formatArea(const ZorvaDocument& doc, double area);
// The font of plan labels: the "Standard" text style's (else the first
// style's), "Helvetica" without styles.
std::string font(const ZorvaDocument& doc);

}  // namespace PlanRepresentation
}  // namespace zorva
