#pragma once
// Per-dimension overrides of dimension-style variables.
//
// An overridden dimension carries "dimOverrides" ("DIMASZ=5;DIMTXT=3.5":
// upper-case names in ascending order) and "dimBaseStyle" (the style it had
// before), and its style name points at a derived style: the base with the
// overrides applied, named base + "$OVR" + the upper-case hex of the 32-bit
// FNV-1a hash of "base|overrides" modulo 2^24 - 1. Dimensions with the same
// base and overrides share it. After every edit `updateAll` rebuilds derived
// styles from their bases and deletes unused ones (never the current style).
// Two different derivations that hash to one name would overwrite each
// other's style, so the later one (in document order) takes a "-2", "-3"...
// suffix; names stay plain otherwise. Only `validate` reports; nothing throws.

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace zorva {

struct DimStyle;
struct Entity;
struct ZorvaDocument;

namespace DimOverrides {

inline constexpr std::string_view prop = "dimOverrides";
inline constexpr std::string_view baseProp = "dimBaseStyle";
inline constexpr std::string_view marker = "$OVR";

using Map = std::map<std::string, std::string>;

Map parse(const std::optional<std::string>& text);
std::string text(const Map& overrides);
bool isOverrideStyle(std::string_view name);
// The base with the overrides applied, under its plain derived name.
DimStyle derived(const DimStyle& base, const Map& overrides);
// Why the override is refused, or none.
std::optional<std::string> validate(std::string_view name, std::string_view value);
void apply(const Map& overrides, Entity& entity, ZorvaDocument& doc, bool merge);
void clear(Entity& entity);
bool updateAll(ZorvaDocument& doc);

}  // namespace DimOverrides
}  // namespace zorva
