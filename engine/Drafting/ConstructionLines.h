#pragma once
// Construction lines (infinite both ways) and rays (infinite one way) are
// stored as ordinary line entities whose ends lie `reach` units away, tagged
// by the entity property `prop`. Here they are made, recognised, re-tagged
// after an edit has reshaped them, and given the box by which they count in
// the drawing's extents (their base point, so the far ends never inflate it).

#include "engine/Math/EnumTable.h"
#include "engine/Math/Vector.h"
#include "engine/Model/Entity.h"

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zorva {

struct ZorvaDocument;

namespace ConstructionLines {

inline constexpr std::string_view prop = "construction";
// Distance of the far ends from the base point, in drawing units.
inline constexpr double reach = 1000000;

enum class Kind { xline, ray };

struct Made {
    Geometry geometry;
    std::map<std::string, std::string> props;
    friend bool operator==(const Made&, const Made&) = default;
};

struct Info {
    Kind kind = Kind::xline;
    Vec2 base;
    Vec2 direction;  // unit length
    friend bool operator==(const Info&, const Info&) = default;
};

struct Reclassified {
    Geometry geometry;
    std::optional<Kind> kind;  // none: the line has become an ordinary segment
    friend bool operator==(const Reclassified&, const Reclassified&) = default;
};

// A line through `base` along `direction` (any length); a ray starts at
// `base`. Nothing for a direction shorter than 1e-9.
std::optional<Made> make(Kind kind, Vec2 base, Vec2 direction);

// Kind, base point (middle of an xline, start of a ray) and unit direction
// of a tagged line whose ends are at least 1e-9 apart; nothing otherwise.
std::optional<Info> info(const Entity& entity);

// The far ends of a tagged line ([a, b] for an xline, [b] for a ray),
// whatever its length; empty for every other entity.
std::vector<Vec2> farEnds(const Entity& entity);

// The kind a line keeps after an edit, by which of its ends are still at one
// of the far ends it had before (within 0.001 per coordinate). A line whose
// only surviving far end is its start comes back reversed, so the far end of
// a ray is always its end.
Reclassified reclassify(const Geometry& geometry, const std::vector<Vec2>& farEndsBefore);

// The base point of a construction line as a box, else the entity's bounds.
BBox2 extentsBounds(const Entity& entity, const ZorvaDocument* doc = nullptr);

}  // namespace ConstructionLines

template <>
struct EnumTable<ConstructionLines::Kind> {
    static constexpr std::pair<ConstructionLines::Kind, std::string_view> entries[] = {
        {ConstructionLines::Kind::xline, "xline"},
        {ConstructionLines::Kind::ray, "ray"},
    };
};

}  // namespace zorva
