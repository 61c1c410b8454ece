#pragma once
// A visibility and graphics override (hide, colour, lineweight, halftone)
// and the text form users type it in ("hide", "halftone", "color:red",
// "lw:0.5", items separated by ";").

#include "engine/Model/Color.h"

#include <boost/json/fwd.hpp>

#include <optional>
#include <string_view>

namespace zorva {

struct GraphicOverride {
    std::optional<bool> hidden;
    std::optional<RGBA> color;
    std::optional<double> lineweight;  // millimetres
    std::optional<bool> halftone;

    friend bool operator==(const GraphicOverride&, const GraphicOverride&) = default;
};

// Keys are the field names; an absent value is left out.
boost::json::value toJson(const GraphicOverride& v);
void fromJson(const boost::json::value& j, GraphicOverride& v);

namespace VisibilityGraphics {

// Nothing when an item is not recognised.
std::optional<GraphicOverride> parseOverride(std::string_view text);

}  // namespace VisibilityGraphics
}  // namespace zorva
