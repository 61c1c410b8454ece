#pragma once
// Visibility and graphic overrides of building elements in plans: per
// category (VGCATEGORIES, a JSON object of overrides by category word) and
// through view filter rules (VIEWFILTERS, a JSON array of rules that test a
// schedule field). Category words always meet in their key form (`norm`:
// "Walls" and "wall" are one category).
//
// Resolution: the category's override, then every enabled matching rule laid
// over it field by field, later rules winning. `apply` restyles draw items.

#include "engine/Model/GraphicOverride.h"
#include "engine/Render/DrawList.h"

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zorva {

struct BIMElement;
struct ZorvaDocument;

namespace VisibilityGraphics {

inline constexpr std::string_view categoriesKey = "VGCATEGORIES";
inline constexpr std::string_view filtersKey = "VIEWFILTERS";

using CategoryOverrides = std::map<std::string, GraphicOverride>;

// "part", "ceiling", "slab", "area", "room", "wall", "door"... (props first).
std::string category(const BIMElement& element);
// Lower-cased, blanks and tabs trimmed, one final "s" dropped.
std::string norm(std::string_view word);

// Keyed by key form; empty when absent or unreadable (a key form met twice:
// the first in the text wins).
CategoryOverrides categoryOverrides(const ZorvaDocument& doc);
// Empty overrides are dropped; nothing left removes the variable. A table
// holding a number that is not finite cannot be written and leaves the
// variable as it was.
void setCategoryOverrides(const CategoryOverrides& overrides, ZorvaDocument& doc);
// Empty when absent or when any rule is unreadable.
std::vector<ViewFilterRule> filters(const ZorvaDocument& doc);
void setFilters(const std::vector<ViewFilterRule>& rules, ZorvaDocument& doc);
// Either variable present, whatever it holds.
bool isActive(const ZorvaDocument& doc);

// The element's override; tables not given are read from the document.
GraphicOverride override(const BIMElement& element, const ZorvaDocument& doc,
                         const CategoryOverrides* categories = nullptr,
                         const std::vector<ViewFilterRule>* rules = nullptr);
// None when the override hides; the items unchanged when it changes nothing.
std::optional<std::vector<DrawItem>> apply(const GraphicOverride& over, std::vector<DrawItem> items);

// "hide", "show", "halftone", "color:<word or r,g,b>", "lw:<weight>", items
// separated by ";"; none when any item is not understood. No items: the
// empty override.
std::optional<GraphicOverride> parseOverride(std::string_view text);
// "red", "green", "blue", "magenta", "cyan", "yellow".
std::optional<RGBA> named(std::string_view word);

}  // namespace VisibilityGraphics
}  // namespace zorva
