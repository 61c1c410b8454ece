#pragma once
// Object styles: the project-wide graphic defaults of each building-element
// category (projected and cut line weights, line colour, cut fill, cut
// pattern), kept as one JSON object in the drawing variable OBJECTSTYLES.
//
// What is cut: a plan symbol draws the areas its element's cut leaves as
// fills and outlines them with strokes; so a fill is a cut area, a stroke
// lying on the boundary of a fill of the same symbol is a cut edge, and every
// other stroke is a projected (seen) edge.

#include "engine/Math/Hash.h"
#include "engine/Model/Color.h"

#include <boost/json/fwd.hpp>

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zorva {

struct DrawItem;
struct ZorvaDocument;

struct ObjectStyle {
    std::optional<double> projectionLineweight;  // millimetres
    std::optional<double> cutLineweight;         // millimetres
    std::optional<RGBA> color;
    std::optional<RGBA> cutFill;
    std::optional<std::string> cutPattern;  // upper case

    bool isEmpty() const {
        return !projectionLineweight && !cutLineweight && !color && !cutFill && !cutPattern;
    }
    // Every field of `other` that is set, else this style's.
    ObjectStyle merged(const ObjectStyle& other) const;

    friend bool operator==(const ObjectStyle&, const ObjectStyle&) = default;
};

void hashAppend(Hasher& h, const ObjectStyle& v);
// The field names as keys; fields not set are left out.
boost::json::value toJson(const ObjectStyle& v);
void fromJson(const boost::json::value& j, ObjectStyle& v);

namespace ObjectStyles {

inline constexpr std::string_view variable = "OBJECTSTYLES";

// The 17 category words, in order.
const std::vector<std::string>& categories();

// The table in OBJECTSTYLES by category key (see RenderServices::categoryKey);
// empty when the variable is absent or unreadable. The last table read is
// kept with its text, so drawing a plan decodes it once.
std::map<std::string, ObjectStyle> all(const ZorvaDocument& doc);
// The style stored for a category word, or none.
std::optional<ObjectStyle> style(std::string_view category, const ZorvaDocument& doc);
// The items restyled: strokes take the colour and the cut or projection
// weight, fills the cut fill. A cut pattern other than SOLID adds its pattern
// lines after each cut fill, so that item alone may be followed by more; the
// lines are laid at the document's plan pattern scale (a millimetre drawing's
// without a document).
std::vector<DrawItem> apply(const ObjectStyle& style, const std::vector<DrawItem>& items,
                            const ZorvaDocument* doc = nullptr);
// One line: "proj 0.35, cut 0.7, colour 1,0,0, fill 0.3,0.3,0.3, pattern
// ANSI31" for the fields set, "(defaults)" for none.
std::string describe(const ObjectStyle& style);
// Drops the empty styles and stores the rest with sorted keys; removes the
// variable when nothing is left.
void setAll(const std::map<std::string, ObjectStyle>& table, ZorvaDocument& doc);

}  // namespace ObjectStyles
}  // namespace zorva
