#pragma once
// What a plan of one level shows: the view range (top, cut plane, bottom and
// view depth above the level's elevation, kept in VRTOP, VRCUT, VRBOTTOM and
// VRDEPTH) and plan regions, closed polylines on "A-PLAN-REGION" that give
// the elements inside them a range of their own (prop "planRegion": "top,cut,
// bottom,depth"; prop "level": the level it belongs to, else every level).
//
// An element is drawn as usual, "beyond" (faded, thin, no fills: it lies
// between the bottom and the view depth) or not at all. Only the element's
// vertical extent counts; the cut plane takes no part in the choice.

#include "engine/Math/Vector.h"
#include "engine/Model/Color.h"
#include "engine/Render/DrawList.h"

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zorva {

class BIMContext;
struct BIMElement;
struct ZorvaDocument;

namespace ViewRange {

struct Range {
    double top = 0;
    double cut = 0;
    double bottom = 0;
    double depth = 0;

    friend bool operator==(const Range&, const Range&) = default;
};

enum class Visibility { normal, beyond, hidden };

// The document's range, or none when neither VRTOP nor VRDEPTH holds a
// number. Missing heights take 2300 mm, 1200 mm and 0; the depth is never
// above the bottom.
std::optional<Range> range(const ZorvaDocument& doc);
// Writes the four variables with 6 decimals; none removes them.
void store(const std::optional<Range>& range, ZorvaDocument& doc);
// Lowest and highest z of the element's meshes; none for grid lines and
// elements without a mesh. Memoised per element context.
std::optional<std::pair<double, double>> extent(const BIMElement& element, const ZorvaDocument& doc);
Visibility visibility(const BIMElement& element, std::int64_t level, const Range& range, const ZorvaDocument& doc);
// Fills dropped; strokes and texts faded toward mid grey, strokes at most 0.13.
std::vector<DrawItem> beyond(std::vector<DrawItem> items);

// ---- aids of plan views: another level beneath, hidden objects on top ----
inline constexpr RGBA revealColor{0.85, 0.1, 0.75, 1.0};

// UNDERLAY: a level id (optional sign and digits), a level name (any case)
// or "none"; never the plan's own level.
std::optional<std::int64_t> underlay(const ZorvaDocument& doc, std::int64_t plan);
// The underlay level's elements (no rooms, no grids) drawn as beyond, in
// entries without id.
std::vector<DrawEntry> underlayEntries(const ZorvaDocument& doc, std::int64_t level, const BIMContext& ctx,
                                       const DrawOptions& options);
// While REVEALHIDDEN is exactly "1": the hidden-objects store in the reveal
// colour, elements of the options' level and every entity, without ids.
std::vector<DrawEntry> revealEntries(const ZorvaDocument& doc, const DrawOptions& options);
// Moves the elements whose kind word ("wall", "door", "space"...; any case)
// is one of the words, on the level when given, into the store; the count.
std::int64_t hideCategory(const std::vector<std::string>& words, std::optional<std::int64_t> level, ZorvaDocument& doc);
// Brings back the stored objects with those ids (all when none given); an
// object whose id is in use again stays in the store. The count selected.
std::int64_t unhide(const std::optional<std::set<std::int64_t>>& ids, ZorvaDocument& doc);

}  // namespace ViewRange

namespace PlanRegions {

inline constexpr std::string_view layer = "A-PLAN-REGION";

struct Region {
    std::vector<Vec2> boundary;
    ViewRange::Range range;

    friend bool operator==(const Region&, const Region&) = default;
};

// A closed polyline on the region layer (made on first use); the new id.
std::int64_t add(const std::vector<Vec2>& boundary, const ViewRange::Range& range, std::int64_t level,
                 ZorvaDocument& doc);
// The regions that apply on the level, in the order of the entities.
std::vector<Region> regions(const ZorvaDocument& doc, std::int64_t level);
// The range of the first region holding the centre of the element's plan box.
std::optional<ViewRange::Range> range(const BIMElement& element, const std::vector<Region>& regions,
                                      const ZorvaDocument& doc);
// The same for a plan box already known (empty: none).
std::optional<ViewRange::Range> range(const BBox2& box, const std::vector<Region>& regions);

}  // namespace PlanRegions
}  // namespace zorva
