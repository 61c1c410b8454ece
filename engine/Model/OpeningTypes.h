#pragma once
// Door, window and opening types: the sizes, styles and bars a family of
// openings share, free-form type parameters, and formulas that compute sizes
// and parameters from other values. An opening made from a type carries the
// type's name in `typeName`. Lengths are drawing units.

#include "engine/Math/Hash.h"
#include "engine/Model/OpeningRecords.h"

#include <boost/json/fwd.hpp>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace zorva {

struct OpeningTypeResolution;

// Holds what it is given: bar counts are not clamped (unlike OpeningGeom) and
// sizes may be zero or negative.
struct OpeningType {
    std::string name;
    OpeningKind kind = OpeningKind::door;
    double width = 0;
    double height = 0;
    double sill = 0;
    DoorStyle doorStyle = DoorStyle::single;
    WindowStyle windowStyle = WindowStyle::casement;
    double frameWidth = 0;
    std::optional<std::string> material;  // copied to the element's material by the type commands
    // "FireRating", "Finish", "UValue"...; values that read as numbers take
    // part in formulas.
    std::map<std::string, std::string> params;
    std::int64_t mullions = 0;  // vertical bars
    std::int64_t transoms = 0;  // horizontal bars
    bool threshold = false;
    // Parameter name to expression. "width", "height", "sill", "framewidth",
    // "mullions" and "transoms" (any letter case) set the fields; any other
    // name sets a `params` entry.
    std::map<std::string, std::string> formulas;
    std::optional<OpeningVariant> variant;

    // The type with its formulas worked in, and one message per failed
    // formula. Never fails; the receiver is unchanged.
    OpeningTypeResolution resolved() const;

    // Gives the opening the resolved type's kind, sizes, styles, bars,
    // threshold and variant (a type without a variant clears the opening's),
    // and this type's name as `typeName`. Host, offset, flips, depth and mark
    // are kept. Formula errors are ignored.
    void apply(OpeningGeom& opening) const;

    // The fourteen built-in types; built once, never changed.
    static const std::vector<OpeningType>& library();

    friend bool operator==(const OpeningType&, const OpeningType&) = default;
};

struct OpeningTypeResolution {
    OpeningType type;
    std::vector<std::string> errors;
};

void hashAppend(Hasher& h, const OpeningType& v);

// Only "name" is required; a missing or null key reads as a door 900 x 2100 on
// the floor, single, casement, frame 50, no bars, no threshold, empty maps.
boost::json::value toJson(const OpeningType& v);
void fromJson(const boost::json::value& j, OpeningType& v);

}  // namespace zorva
