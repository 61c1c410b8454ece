#pragma once
// Dynamic blocks: a block definition with named parameters whose references
// may each carry their own values. A reference shows its values through a
// variant, a copy of the block changed by the parameters, kept in the block
// table under "<base>$D<hash of the values text>" so that references with
// equal values share one.
//
//     BDYNPARAMS:<block>   "W|stretch|0,0,100,50|1,0|100;N|array|0,0,10,10|20,0|1"
//     dynBase / dynValues  on a reference that shows a variant: the base block
//                          and "name=value;..." (names sorted, 9 decimals)
//
// Malformed stored text is skipped, never reported; nothing here throws.

#include "engine/Math/Vector.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zorva {

struct Block;
struct Entity;
struct ZorvaDocument;

namespace DynamicBlocks {

enum class Kind { stretch, array, constraint };

struct Param {
    std::string name;
    Kind kind = Kind::stretch;
    BBox2 window{Vec2{0, 0}, Vec2{0, 0}};  // block coordinates
    Vec2 vector;  // stretch: direction (zero means +x); array: offset between copies
    double base = 0;  // the value the block shows as drawn

    // name|kind|x1,y1,x2,y2|vx,vy|base, numbers at up to 9 decimals.
    std::string text() const;
    friend bool operator==(const Param&, const Param&) = default;
};

using Values = std::map<std::string, double>;

inline constexpr std::string_view baseProp = "dynBase";
inline constexpr std::string_view valuesProp = "dynValues";
// The most copies an array parameter makes of its selection, the original included.
inline constexpr std::int64_t kMostArrayCount = 1000;
// The most entities a variant holds: array copies stop there, so a stored
// table or prop cannot make a block of millions.
inline constexpr std::size_t kMostVariantEntities = 100'000;

std::optional<Kind> kind(std::string_view raw);
std::string_view rawValue(Kind kind);

// "BDYNPARAMS:" + the block name.
std::string key(std::string_view block);
std::vector<Param> storedParams(std::string_view block, const ZorvaDocument& doc);
// The stored parameters other than constraint ones.
std::vector<Param> params(std::string_view block, const ZorvaDocument& doc);
// Constraint parameters are never stored; an empty rest removes the variable.
void setParams(std::string_view block, const std::vector<Param>& params, ZorvaDocument& doc);

// "name=value" pieces separated by ";" (blanks around both parts trimmed,
// a later name wins, unreadable pieces skipped).
Values values(std::string_view text);
// The "dynValues" prop of a reference read so.
Values values(const std::map<std::string, std::string>& props);
std::string valuesText(const Values& values);

// 64-bit FNV-1a of the bytes in base 36 (0-9, A-Z), most significant first.
std::string hash(std::string_view text);
std::string variantName(std::string_view base, const Values& values);

// The content of the variant of `block` for these values: stretches in
// parameter order, then arrays.
std::vector<Entity> entities(const Block& block, const std::vector<Param>& params, const Values& values);

// Points the reference at the variant for these values (built on first
// use), or back at its base block when no value differs from its base.
// False, nothing changed, for an index outside the entities, an entity that
// is no block reference or a base block the drawing lacks.
bool apply(const std::optional<Values>& values, std::size_t index, ZorvaDocument& doc);
// Drops every variant of the block and applies each of its references again.
void regenerate(std::string_view block, ZorvaDocument& doc);

}  // namespace DynamicBlocks
}  // namespace zorva
