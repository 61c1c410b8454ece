#pragma once
// A graphic override: how a view or a filter rule restyles what it matches.
// Every field is optional; an absent one leaves that aspect alone. JSON keys
// are the field names, absent fields are left out, colours are {"r","g","b","a"}.

#include "engine/Math/Hash.h"
#include "engine/Model/Color.h"

#include <boost/json/fwd.hpp>

#include <optional>

namespace zorva {

struct GraphicOverride {
    std::optional<bool> hidden;
    std::optional<RGBA> color;
    std::optional<double> lineweight;  // millimetres
    std::optional<bool> halftone;

    friend bool operator==(const GraphicOverride&, const GraphicOverride&) = default;
};

void hashAppend(Hasher& h, const GraphicOverride& v);
boost::json::value toJson(const GraphicOverride& v);
void fromJson(const boost::json::value& j, GraphicOverride& v);

}  // namespace zorva
