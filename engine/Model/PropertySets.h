#pragma once
// Property-set templates: named groups of typed properties that building
// elements of certain kinds may carry, after the common property sets of IFC.
// Ten templates are built in; a document template of the same name (any
// case) takes the built-in one's place. An element keeps the values in its
// props under "<template>.<property>" (Pset_WallCommon.FireRating).

#include "engine/Math/EnumTable.h"
#include "engine/Math/Hash.h"

#include <boost/json/fwd.hpp>

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zorva {

struct ZorvaDocument;

struct PsetProperty {
    enum class Kind { text, boolean, number, integer, length, label };

    std::string name;
    Kind kind = Kind::label;
    std::optional<std::string> defaultValue;  // given to elements that lack the property

    // The value in the kind's canonical form, or nothing when it does not fit:
    // booleans "true"/"false", numbers with at most six decimals, integers in
    // plain decimal; texts and labels trimmed of spaces and tabs.
    std::optional<std::string> normalize(std::string_view value) const;

    friend bool operator==(const PsetProperty&, const PsetProperty&) = default;
};

template <>
struct EnumTable<PsetProperty::Kind> {
    static constexpr std::pair<PsetProperty::Kind, std::string_view> entries[] = {
        {PsetProperty::Kind::text, "text"},       {PsetProperty::Kind::boolean, "boolean"},
        {PsetProperty::Kind::number, "number"},   {PsetProperty::Kind::integer, "integer"},
        {PsetProperty::Kind::length, "length"},   {PsetProperty::Kind::label, "label"},
    };
};

struct PsetTemplate {
    std::string name;
    std::vector<std::string> applicableTo;  // element type names; empty: every element
    std::vector<PsetProperty> properties;

    // Whether the template applies to an element type name (ignoring case).
    bool applies(std::string_view typeName) const;
    // First property of that name, ignoring case.
    std::optional<PsetProperty> property(std::string_view name) const;

    // The built-in templates; built once, never changed.
    static const std::vector<PsetTemplate>& standard();

    friend bool operator==(const PsetTemplate&, const PsetTemplate&) = default;
};

namespace PropertySets {

// Built-in templates not replaced by a document template of the same name,
// then the document's templates in table order.
std::vector<PsetTemplate> allTemplates(const ZorvaDocument& doc);
// First of allTemplates with that name, ignoring case.
std::optional<PsetTemplate> psetTemplate(const ZorvaDocument& doc, std::string_view name);

}  // namespace PropertySets

void hashAppend(Hasher& h, const PsetProperty& v);
void hashAppend(Hasher& h, const PsetTemplate& v);

boost::json::value toJson(const PsetProperty& v);
boost::json::value toJson(const PsetTemplate& v);
void fromJson(const boost::json::value& j, PsetProperty& v);
void fromJson(const boost::json::value& j, PsetTemplate& v);

}  // namespace zorva
