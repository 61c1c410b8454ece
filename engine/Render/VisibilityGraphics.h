#pragma once
// A visibility and graphics override (hide, colour, lineweight, halftone)
// and the text form users type it in ("hide", "halftone", "color:red",
// "lw:0.5", items separated by ";").

#include "engine/Model/GraphicOverride.h"

#include <optional>
#include <string_view>

namespace zorva {

namespace VisibilityGraphics {

// Nothing when an item is not recognised.
std::optional<GraphicOverride> parseOverride(std::string_view text);

}  // namespace VisibilityGraphics
}  // namespace zorva
