#pragma once
// Associative arrays: one block reference standing for many placed copies of
// some source entities, in rows and columns, round a centre or along a path.
//
// The reference's props keep everything needed to rebuild it:
//
//     arrayParams  {"align":true,"base":{"x":0,"y":0},"columns":4,...,"kind":"rect",...}
//     arraySource  [ the source entities as they were, JSON, keys sorted ]
//
// and its block "ARRAY$<n>" (base point (0, 0)) holds the items: a copy of
// each source per placement, with "arrItem" set to the placement's index. A
// path array stores a signature of its path's geometry and is rebuilt by the
// document updater when the path changes.
//
// Nothing here throws or reports; unreadable props count as absent.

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
    double angle = 0;  // radians: direction of a rectangular grid's row axis
    std::int64_t count = 1;
    Vec2 center;
    double fill = 2 * kPi;  // radians; negative turns clockwise
    bool rotateItems = true;
    Vec2 base;
    std::optional<std::int64_t> path;
    bool align = true;
    std::optional<std::string> pathSignature;

    ArrayParams() = default;
    explicit ArrayParams(Kind k) : kind(k) {}

    // rows × columns (without a lower bound, saturating) or `count`.
    std::int64_t itemCount() const;

    friend bool operator==(const ArrayParams&, const ArrayParams&) = default;
};

template <>
struct EnumTable<ArrayParams::Kind> {
    using K = ArrayParams::Kind;
    static constexpr std::pair<K, std::string_view> entries[] = {{K::rect, "rect"}, {K::polar, "polar"}, {K::path, "path"}};
};

// "kind" is required; every other missing key takes its default.
boost::json::value toJson(const ArrayParams& v);
void fromJson(const boost::json::value& j, ArrayParams& v);

namespace AssocArray {

inline constexpr std::string_view paramsProp = "arrayParams";
inline constexpr std::string_view sourceProp = "arraySource";
inline constexpr std::string_view itemProp = "arrItem";

// False only when ARRAYASSOCIATIVITY holds exactly "0".
bool enabled(const ZorvaDocument& doc);
bool isArray(const Entity* entity);
std::optional<ArrayParams> params(const Entity& entity);
std::vector<Entity> source(const Entity& entity);

// The most placements an array is built with; the array commands never ask
// for more.
inline constexpr std::int64_t kMostItems = 100'000;

// The placement of each item, in item order; one identity placement for an
// array of more than kMostItems items.
std::vector<Transform2D> transforms(const ArrayParams& params, const ZorvaDocument& doc);
// Placement outer, source inner.
std::vector<Entity> items(const std::vector<Entity>& sources, const ArrayParams& params, const ZorvaDocument& doc);

// Replaces the entities with these ids by one array reference; its id, or
// nothing (and no change) when no id names an entity.
std::optional<std::int64_t> create(const std::vector<std::int64_t>& ids, ArrayParams params, ZorvaDocument& doc);
// Rebuilds the array with these parameters; false when the id names no array.
bool update(std::int64_t id, ArrayParams params, ZorvaDocument& doc);
// The document updater: rebuilds every path array whose path changed.
bool updateAll(ZorvaDocument& doc);

// Sorted keys, no indentation.
std::string json(const boost::json::value& value);
// The signature a path array compares its path's geometry with.
std::string pathSignature(const Entity& path);

}  // namespace AssocArray
}  // namespace zorva
