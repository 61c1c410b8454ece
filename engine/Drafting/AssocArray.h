#pragma once
// Associative arrays: one block reference standing for many copies of some
// source entities, in rows and columns, around a centre or along a path.
// The reference's props keep the parameters ("arrayParams", sorted-key JSON)
// and the sources ("arraySource", the JSON list of the entities); the block
// "ARRAY$<n>" holds the computed items, each with its placement index in
// "arrItem". A path array is rebuilt after an edit when its path changed.

#include "engine/Math/Vector.h"

#include <boost/json/fwd.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zorva {

struct Entity;
struct ZorvaDocument;

struct ArrayParams {
    enum class Kind { rect, polar, path };
    Kind kind = Kind::rect;
    std::int64_t rows = 1;
    std::int64_t columns = 1;
    double rowSpacing = 0;
    double columnSpacing = 0;
    double angle = 0;  // radians, direction of the row axis
    std::int64_t count = 1;
    Vec2 center;
    double fill = 6.283185307179586;  // radians; negative turns clockwise
    bool rotateItems = true;
    Vec2 base;
    std::optional<std::int64_t> path;
    bool align = true;
    std::optional<std::string> pathSignature;

    ArrayParams() = default;
    explicit ArrayParams(Kind k) : kind(k) {}
    // rows × columns for a rectangular array, else count.
    std::int64_t itemCount() const;

    friend bool operator==(const ArrayParams&, const ArrayParams&) = default;
};

// "kind" is required; every other key takes its default when missing.
boost::json::value toJson(const ArrayParams& v);
void fromJson(const boost::json::value& j, ArrayParams& v);

namespace AssocArray {

inline constexpr std::string_view paramsProp = "arrayParams";
inline constexpr std::string_view sourceProp = "arraySource";
inline constexpr std::string_view itemProp = "arrItem";
// A grid past this many items is built as one item: the sources in place.
inline constexpr std::int64_t mostItems = 100'000;

bool enabled(const ZorvaDocument& doc);
bool isArray(const Entity* entity);
std::optional<ArrayParams> params(const Entity& entity);
std::vector<Entity> source(const Entity& entity);
std::vector<Transform2D> transforms(const ArrayParams& params, const ZorvaDocument& doc);
std::vector<Entity> items(const std::vector<Entity>& sources, const ArrayParams& params, const ZorvaDocument& doc);
// The new array's id; nothing when no id names an entity or the sources
// cannot be stored (then the document is unchanged).
std::optional<std::int64_t> create(const std::vector<std::int64_t>& ids, ArrayParams params, ZorvaDocument& doc);
bool update(std::int64_t id, ArrayParams params, ZorvaDocument& doc);
// Rebuilds the path arrays whose path changed; true when any was rebuilt.
bool updateAll(ZorvaDocument& doc);
// Sorted-key JSON text; empty when encoding fails.
std::string json(const boost::json::value& value);

}  // namespace AssocArray
}  // namespace zorva
