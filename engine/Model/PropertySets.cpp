#include "engine/Model/PropertySets.h"

#include "engine/Math/Format.h"
#include "engine/Math/JsonCoding.h"
#include "engine/Math/TextCase.h"
#include "engine/Math/TextScan.h"
#include "engine/Model/Document.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace zorva {

namespace {

// Sign, digits with an optional point, optional exponent; finite. Words for
// infinity and not-a-number and hexadecimal forms are refused: a property
// value is a measured quantity.
std::optional<double> decimalNumber(std::string_view s) {
    std::size_t i = 0;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    std::size_t mantissa = 0;
    while (i < s.size() && isAsciiDigit(s[i])) ++i, ++mantissa;
    if (i < s.size() && s[i] == '.') {
        ++i;
        while (i < s.size() && isAsciiDigit(s[i])) ++i, ++mantissa;
    }
    if (mantissa == 0) return std::nullopt;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
        std::size_t digits = 0;
        while (i < s.size() && isAsciiDigit(s[i])) ++i, ++digits;
        if (digits == 0) return std::nullopt;
    }
    if (i != s.size()) return std::nullopt;
    if (s.front() == '+') s.remove_prefix(1);
    double value = 0;
    auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    if (ec != std::errc() || ptr != s.data() + s.size() || !std::isfinite(value)) return std::nullopt;
    return value;
}

std::optional<std::int64_t> decimalInteger(std::string_view s) {
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    std::string_view digits = s;
    if (!digits.empty() && digits.front() == '-') digits.remove_prefix(1);
    if (digits.empty() || !std::all_of(digits.begin(), digits.end(), isAsciiDigit)) return std::nullopt;
    std::int64_t value = 0;
    auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    if (ec != std::errc() || ptr != s.data() + s.size()) return std::nullopt;
    return value;
}

PsetTemplate make(std::string name, std::vector<std::string> applicableTo,
                  std::vector<std::pair<std::string, PsetProperty::Kind>> properties) {
    PsetTemplate t{std::move(name), std::move(applicableTo), {}};
    for (auto& [propertyName, kind] : properties) t.properties.push_back({std::move(propertyName), kind, std::nullopt});
    return t;
}

}  // namespace

std::optional<std::string> PsetProperty::normalize(std::string_view value) const {
    std::string_view v = trimBlanks(value);
    switch (kind) {
        case Kind::text:
        case Kind::label: return std::string(v);
        case Kind::boolean: {
            std::string lowered = TextCase::lower(v);
            if (lowered == "true" || lowered == "yes" || lowered == "1" || lowered == ".t.") return "true";
            if (lowered == "false" || lowered == "no" || lowered == "0" || lowered == ".f.") return "false";
            return std::nullopt;
        }
        case Kind::number:
        case Kind::length: {
            auto number = decimalNumber(v);
            if (!number) return std::nullopt;
            return fmt(*number, 6);
        }
        case Kind::integer: {
            auto number = decimalInteger(v);
            if (!number) return std::nullopt;
            return std::to_string(*number);
        }
    }
    return std::nullopt;
}

bool PsetTemplate::applies(std::string_view typeName) const {
    if (applicableTo.empty()) return true;
    return std::any_of(applicableTo.begin(), applicableTo.end(),
                       [&](const std::string& entry) { return TextCase::equalIgnoringCase(entry, typeName); });
}

std::optional<PsetProperty> PsetTemplate::property(std::string_view wanted) const {
    for (const auto& p : properties)
        if (TextCase::equalIgnoringCase(p.name, wanted)) return p;
    return std::nullopt;
}

const std::vector<PsetTemplate>& PsetTemplate::standard() {
    using K = PsetProperty::Kind;
    static const std::vector<PsetTemplate> templates = {
        make("Pset_WallCommon", {"wall", "curtainWall"},
             {{"Reference", K::label}, {"IsExternal", K::boolean}, {"LoadBearing", K::boolean},
              {"FireRating", K::label}, {"AcousticRating", K::label}, {"ThermalTransmittance", K::number},
              {"Combustible", K::boolean}, {"Compartmentation", K::boolean}}),
        make("Pset_SlabCommon", {"slab"},
             {{"Reference", K::label}, {"IsExternal", K::boolean}, {"LoadBearing", K::boolean},
              {"FireRating", K::label}, {"AcousticRating", K::label}, {"ThermalTransmittance", K::number},
              {"PitchAngle", K::number}}),
        make("Pset_DoorCommon", {"door"},
             {{"Reference", K::label}, {"IsExternal", K::boolean}, {"FireRating", K::label},
              {"AcousticRating", K::label}, {"SecurityRating", K::label}, {"HandicapAccessible", K::boolean},
              {"FireExit", K::boolean}, {"ThermalTransmittance", K::number}}),
        make("Pset_WindowCommon", {"window"},
             {{"Reference", K::label}, {"IsExternal", K::boolean}, {"FireRating", K::label},
              {"AcousticRating", K::label}, {"ThermalTransmittance", K::number}, {"GlazingAreaFraction", K::number},
              {"Infiltration", K::number}}),
        make("Pset_ColumnCommon", {"column"},
             {{"Reference", K::label}, {"IsExternal", K::boolean}, {"LoadBearing", K::boolean},
              {"FireRating", K::label}}),
        make("Pset_BeamCommon", {"beam"},
             {{"Reference", K::label}, {"IsExternal", K::boolean}, {"LoadBearing", K::boolean},
              {"FireRating", K::label}, {"Span", K::length}}),
        make("Pset_RoofCommon", {"roof"},
             {{"Reference", K::label}, {"IsExternal", K::boolean}, {"FireRating", K::label},
              {"ThermalTransmittance", K::number}}),
        make("Pset_StairCommon", {"stair"},
             {{"Reference", K::label}, {"NumberOfRiser", K::integer}, {"NumberOfTreads", K::integer},
              {"RiserHeight", K::length}, {"TreadLength", K::length}, {"FireExit", K::boolean},
              {"HandicapAccessible", K::boolean}}),
        make("Pset_RailingCommon", {"railing"},
             {{"Reference", K::label}, {"Height", K::length}, {"IsExternal", K::boolean}}),
        make("Pset_SpaceCommon", {"space"},
             {{"Reference", K::label}, {"IsExternal", K::boolean}, {"GrossPlannedArea", K::number},
              {"NetPlannedArea", K::number}, {"PubliclyAccessible", K::boolean}, {"HandicapAccessible", K::boolean}}),
    };
    return templates;
}

namespace PropertySets {

std::vector<PsetTemplate> allTemplates(const ZorvaDocument& doc) {
    const auto& own = *doc.psetTemplates;
    std::vector<PsetTemplate> result;
    for (const auto& builtIn : PsetTemplate::standard()) {
        bool replaced = std::any_of(own.begin(), own.end(), [&](const PsetTemplate& t) {
            return TextCase::equalIgnoringCase(t.name, builtIn.name);
        });
        if (!replaced) result.push_back(builtIn);
    }
    result.insert(result.end(), own.begin(), own.end());
    return result;
}

std::optional<PsetTemplate> psetTemplate(const ZorvaDocument& doc, std::string_view name) {
    for (auto& t : allTemplates(doc))
        if (TextCase::equalIgnoringCase(t.name, name)) return std::move(t);
    return std::nullopt;
}

}  // namespace PropertySets

void hashAppend(Hasher& h, const PsetProperty& v) {
    hashAppend(h, v.name);
    hashAppend(h, enumName(v.kind));
    hashAppend(h, v.defaultValue);
}

void hashAppend(Hasher& h, const PsetTemplate& v) {
    hashAppend(h, v.name);
    hashAppend(h, v.applicableTo);
    hashAppend(h, v.properties);
}

boost::json::value toJson(const PsetProperty& v) {
    Json::ObjectWriter w;
    w.set("name", v.name).set("kind", v.kind).setOptional("defaultValue", v.defaultValue);
    return w.take();
}

void fromJson(const boost::json::value& j, PsetProperty& v) {
    Json::ObjectReader r(j);
    r.required("name", v.name);
    r.orDefault("kind", v.kind, PsetProperty::Kind::label);
    r.optional("defaultValue", v.defaultValue);
}

boost::json::value toJson(const PsetTemplate& v) {
    Json::ObjectWriter w;
    w.set("name", v.name).set("applicableTo", v.applicableTo).set("properties", v.properties);
    return w.take();
}

void fromJson(const boost::json::value& j, PsetTemplate& v) {
    Json::ObjectReader r(j);
    r.required("name", v.name);
    r.orDefault("applicableTo", v.applicableTo, std::vector<std::string>{});
    r.orDefault("properties", v.properties, std::vector<PsetProperty>{});
}

}  // namespace zorva
