#pragma once
// Object transparency as the property commands type it: an entity's own
// transparency is the prop "transparency", a percentage from 0 to 90 or the
// words "ByLayer" and "ByBlock" (absent means ByLayer).

#include <optional>
#include <string>
#include <string_view>

namespace zorva::Transparency {

inline constexpr std::string_view prop = "transparency";

// The normal form of a typed value, trimmed of blanks and tabs: "ByLayer" or
// "ByBlock" in any letter case, or a number from 0 to 90 written with fmt at
// 4 decimals. Nothing for anything else.
std::optional<std::string> parse(std::string_view text);

}  // namespace zorva::Transparency
