#pragma once
// Clip boundaries of block references. The boundary is kept on the reference
// in the block's own frame, so it follows the reference when it is moved,
// turned or scaled:
//
//     xclip     "0,0;1000,0;1000,500"   x,y per vertex (9 decimals), closed implicitly
//     xclipOff  "1" while the clip is switched off
//
// Nothing here throws; a stored boundary of fewer than three readable
// vertices counts as none.

#include "engine/Math/Vector.h"

#include <optional>
#include <string_view>
#include <vector>

namespace zorva {

struct Entity;

namespace BlockClip {

inline constexpr std::string_view prop = "xclip";
inline constexpr std::string_view offProp = "xclipOff";

// Three or more drawing points: stores them in the block's frame (xclipOff
// untouched) and returns true. None or fewer than three: removes both props
// and returns true. Not a reference, or a reference whose frame cannot be
// inverted (a zero scale) so that the stored points would not be finite:
// false, nothing changed.
bool setBoundary(const std::optional<std::vector<Vec2>>& points, Entity& reference);
// The stored boundary in drawing coordinates; none without a readable one.
std::optional<std::vector<Vec2>> boundary(const Entity& reference);
// "xclip" is present and "xclipOff" is not "1".
bool active(const Entity& reference);

}  // namespace BlockClip
}  // namespace zorva
