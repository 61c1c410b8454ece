#pragma once
// A graphic override: how a view or a filter rule restyles what it matches.
// Every field is optional; an absent one leaves that aspect alone. JSON keys
// are the field names, absent fields are left out, colours are {"r","g","b","a"}.

#include "engine/Math/Hash.h"
#include "engine/Model/Color.h"

#include <boost/json/fwd.hpp>

#include <optional>
#include <string>
#include <vector>

namespace zorva {

struct GraphicOverride {
    std::optional<bool> hidden;
    std::optional<RGBA> color;
    std::optional<double> lineweight;  // millimetres
    std::optional<bool> halftone;

    bool isEmpty() const { return !hidden && !color && !lineweight && !halftone; }
    // Each field from `over` where it has one, else this one's.
    GraphicOverride merged(const GraphicOverride& over) const;

    friend bool operator==(const GraphicOverride&, const GraphicOverride&) = default;
};

// A view filter: elements of the categories (all when empty) whose schedule
// field compares true with the value take the override. Category words are
// compared in their key form.
struct ViewFilterRule {
    std::string name;
    std::vector<std::string> categories;
    std::string field;
    std::string op;
    std::string value;
    GraphicOverride override;
    bool enabled = true;

    friend bool operator==(const ViewFilterRule&, const ViewFilterRule&) = default;
};

void hashAppend(Hasher& h, const GraphicOverride& v);
boost::json::value toJson(const GraphicOverride& v);
void fromJson(const boost::json::value& j, GraphicOverride& v);
// Every key is required when reading a rule.
void hashAppend(Hasher& h, const ViewFilterRule& v);
boost::json::value toJson(const ViewFilterRule& v);
void fromJson(const boost::json::value& j, ViewFilterRule& v);

}  // namespace zorva
