// Typed values to agent JSON and back, the short-form rewriting, the readers of
// loose arguments and the document listings. Building and patching objects is
// in JsonBridgeObjects.cpp.

#include "engine/Host/JsonBridge.h"

#include "engine/Geometry/GeometryOps.h"
#include "engine/IO/ZorvaFile.h"
#include "engine/Math/JsonCoding.h"
#include "engine/Math/TextCase.h"
#include "engine/Model/Document.h"
#include "engine/Model/Entity.h"
#include "engine/Model/Layers.h"
#include "engine/Model/Layouts.h"
#include "engine/Model/Levels.h"
#include "engine/Model/Materials.h"
#include "engine/Model/BuildingTypes.h"
#include "engine/Model/ProjectInfo.h"
#include "engine/Model/Solid.h"

#include <boost/json.hpp>

#include <charconv>
#include <cmath>
#include <limits>

namespace zorva::ZorvaJSON {

namespace {

// Agents receive plain JSON: a non-finite double has no JSON form, so it
// travels as the text every double reader of the engine accepts back.
void textForNonFinite(boost::json::value& v) {
    switch (v.kind()) {
        case boost::json::kind::double_: {
            double d = v.get_double();
            if (std::isnan(d))
                v = "nan";
            else if (std::isinf(d))
                v = d > 0 ? "inf" : "-inf";
            break;
        }
        case boost::json::kind::array:
            for (auto& e : v.get_array()) textForNonFinite(e);
            break;
        case boost::json::kind::object:
            for (auto& m : v.get_object()) textForNonFinite(m.value());
            break;
        default: break;
    }
}

template <class T>
boost::json::value encoded(const T& value) {
    try {
        boost::json::value j = toJson(value);
        textForNonFinite(j);
        return j;
    } catch (const std::exception&) {
        return nullptr;
    }
}

// The bridge's one-line description of a reader's failure.
BridgeError bridgeError(const JsonError& e) {
    if (e.kind() == JsonError::Kind::keyNotFound) {
        const std::string& path = e.path();
        auto dot = path.rfind('.');
        return BridgeError("missing field '" + (dot == std::string::npos ? path : path.substr(dot + 1)) + "'");
    }
    if (e.path().empty()) return BridgeError(e.detail());
    return BridgeError(e.detail() + " at " + e.path());
}

template <class T>
T decoded(const boost::json::value& j) {
    try {
        T out;
        fromJson(j, out);
        return out;
    } catch (const JsonError& e) {
        throw bridgeError(e);
    }
}

bool isNumber(const boost::json::value& v) {
    return v.is_int64() || v.is_uint64() || v.is_double();  // a boolean is a kind of its own
}

double numberOf(const boost::json::value& v) {
    if (v.is_int64()) return static_cast<double>(v.get_int64());
    if (v.is_uint64()) return static_cast<double>(v.get_uint64());
    return v.get_double();
}

std::string text(const boost::json::string& s) { return std::string(s.data(), s.size()); }

// A lower-cased type name through the alias table.
std::string resolvedType(const std::string& type) {
    std::string lower = TextCase::lower(type);
    const auto& aliases = typeAliases();
    auto it = aliases.find(lower);
    return it == aliases.end() ? lower : it->second;
}

}  // namespace

boost::json::value object(const ProjectInfo& value) { return encoded(value); }
boost::json::value object(const ZorvaDocument& value) { return encoded(value); }
boost::json::value object(const Entity& value) { return encoded(value); }
boost::json::value object(const BIMElement& value) { return encoded(value); }
boost::json::value object(const Geometry& value) { return encoded(value); }
boost::json::value object(const BIMGeometry& value) { return encoded(value); }

Geometry decodeGeometry(const boost::json::value& j) { return decoded<Geometry>(j); }
BIMGeometry decodeBIMGeometry(const boost::json::value& j) { return decoded<BIMGeometry>(j); }

boost::json::value documentJSON(const ZorvaDocument& doc) {
    try {
        boost::json::value file = Json::parse(ZorvaFile::encode(doc));
        if (file.is_object()) {
            auto& o = file.get_object();
            if (auto* document = o.if_contains("document")) return std::move(*document);
            return file;
        }
    } catch (const std::exception&) {
    }
    return object(doc);
}

// ---- short forms ----

const std::set<std::string>& plainNumberArrays() {
    static const std::set<std::string> names{"knots", "weights", "columnWidths", "meshTriangles",
                                             "cells", "dash",    "pattern"};
    return names;
}

boost::json::value normalize(const boost::json::value& value, const std::optional<std::string>& key) {
    if (key && plainNumberArrays().contains(*key)) return value;
    if (value.is_array()) {
        const auto& a = value.get_array();
        bool allNumbers = true;
        for (const auto& e : a) allNumbers = allNumbers && isNumber(e);
        if ((a.size() == 2 || a.size() == 3) && allNumbers) {
            boost::json::object p;
            p["x"] = numberOf(a[0]);
            p["y"] = numberOf(a[1]);
            if (a.size() == 3) p["z"] = numberOf(a[2]);
            return p;
        }
        boost::json::array out;
        out.reserve(a.size());
        for (const auto& e : a) out.push_back(normalize(e, key));
        return out;
    }
    if (value.is_object()) {
        boost::json::object out;
        for (const auto& m : value.get_object()) out[m.key()] = normalize(m.value(), std::string(m.key()));
        return out;
    }
    return value;
}

boost::json::value vertex(const boost::json::value& value) {
    if (!value.is_object()) return value;
    const auto& o = value.get_object();
    if (!o.empty() && o.contains("p")) {
        boost::json::object out = o;
        if (!out.contains("bulge")) out["bulge"] = 0;
        return out;
    }
    if (o.contains("x") && o.contains("y")) {
        boost::json::object p;
        p["x"] = o.at("x");
        p["y"] = o.at("y");
        boost::json::object out;
        out["p"] = std::move(p);
        if (const auto* b = o.if_contains("bulge"))
            out["bulge"] = *b;
        else if (const auto* z = o.if_contains("z"))
            out["bulge"] = *z;
        else
            out["bulge"] = 0;
        return out;
    }
    return value;
}

boost::json::value vertices(const boost::json::value& value) {
    if (!value.is_array()) return value;
    boost::json::array out;
    out.reserve(value.get_array().size());
    for (const auto& v : value.get_array()) out.push_back(vertex(v));
    return out;
}

// ---- reading loose arguments ----

std::optional<std::int64_t> intValue(const boost::json::value* value) {
    if (!value) return std::nullopt;
    if (value->is_int64()) return value->get_int64();
    if (value->is_uint64()) {
        auto u = value->get_uint64();
        return u > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())
                   ? std::numeric_limits<std::int64_t>::max()
                   : static_cast<std::int64_t>(u);
    }
    if (value->is_double()) {
        double d = std::trunc(value->get_double());
        if (std::isnan(d)) return std::nullopt;
        // 2^63 is the first double past the range; casting it is undefined.
        if (d >= 9223372036854775808.0) return std::numeric_limits<std::int64_t>::max();
        if (d < -9223372036854775808.0) return std::numeric_limits<std::int64_t>::min();
        return static_cast<std::int64_t>(d);
    }
    if (value->is_string()) {
        std::string s = text(value->get_string());
        std::string_view digits = s;
        if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
        if (digits.empty() || digits.front() == '+') return std::nullopt;
        std::int64_t n = 0;
        auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
        if (ec != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
        return n;
    }
    return std::nullopt;
}

std::optional<double> doubleValue(const boost::json::value* value) {
    if (!value) return std::nullopt;
    if (isNumber(*value)) return numberOf(*value);
    if (value->is_string()) {
        std::string s = text(value->get_string());
        std::string_view t = s;
        if (!t.empty() && t.front() == '+') t.remove_prefix(1);
        if (t.empty() || t.front() == '+' || t.front() == ' ') return std::nullopt;
        double d = 0;
        auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), d);
        if (ec != std::errc() || end != t.data() + t.size()) return std::nullopt;
        return d;
    }
    return std::nullopt;
}

std::optional<Vec2> point(const boost::json::value* value) {
    if (!value) return std::nullopt;
    if (value->is_array()) {
        const auto& a = value->get_array();
        if (a.size() >= 2) {
            auto x = doubleValue(&a[0]);
            auto y = doubleValue(&a[1]);
            if (x && y) return Vec2{*x, *y};
        }
        return std::nullopt;
    }
    if (value->is_object()) {
        const auto& o = value->get_object();
        auto x = doubleValue(o.if_contains("x"));
        auto y = doubleValue(o.if_contains("y"));
        if (x && y) return Vec2{*x, *y};
    }
    return std::nullopt;
}

std::vector<std::int64_t> ids(const boost::json::value* value) {
    if (auto one = intValue(value)) return {*one};
    std::vector<std::int64_t> out;
    if (value && value->is_array())
        for (const auto& e : value->get_array())
            if (auto id = intValue(&e)) out.push_back(*id);
    return out;
}

std::string describe(const boost::json::value& value) {
    switch (value.kind()) {
        case boost::json::kind::string: return text(value.get_string());
        case boost::json::kind::bool_: return value.get_bool() ? "true" : "false";
        case boost::json::kind::null: return "null";
        default: return Json::write(value);
    }
}

std::map<std::string, std::string> stringDict(const boost::json::value* value) {
    std::map<std::string, std::string> out;
    if (value && value->is_object())
        for (const auto& m : value->get_object()) out[std::string(m.key())] = describe(m.value());
    return out;
}

std::string jsonString(const boost::json::value& value, bool pretty) {
    return Json::write(value, {.pretty = pretty, .sortKeys = true});
}

// ---- documents for agents ----

boost::json::object summary(const ZorvaDocument& doc) {
    boost::json::object s;
    s["project"] = object(doc.info);
    s["units"] = std::string(enumName(doc.units));
    s["currentLayer"] = doc.currentLayer;
    s["currentLevel"] = doc.currentLevel;

    boost::json::array layers;
    for (const Layer& l : doc.layers) layers.emplace_back(l.name);
    s["layers"] = std::move(layers);

    boost::json::array levels;
    for (const Level& l : doc.levels) {
        boost::json::object o;
        o["id"] = l.id;
        o["name"] = l.name;
        o["elevation"] = l.elevation;
        o["height"] = l.height;
        levels.push_back(std::move(o));
    }
    s["levels"] = std::move(levels);

    boost::json::object entitiesByType;
    for (const Entity& e : doc.entities) {
        auto& n = entitiesByType[e.typeName()];
        n = (n.is_int64() ? n.get_int64() : 0) + 1;
    }
    s["entityCount"] = static_cast<std::int64_t>(doc.entities.size());
    s["entitiesByType"] = std::move(entitiesByType);

    boost::json::object elementsByType;
    for (const BIMElement& e : doc.elements) {
        auto& n = elementsByType[e.typeName()];
        n = (n.is_int64() ? n.get_int64() : 0) + 1;
    }
    s["elementCount"] = static_cast<std::int64_t>(doc.elements.size());
    s["elementsByType"] = std::move(elementsByType);

    boost::json::array layouts, materials, wallTypes;
    for (const Layout& l : doc.layouts) layouts.emplace_back(l.name);
    for (const Material& m : doc.materials) materials.emplace_back(m.name);
    for (const WallType& w : doc.wallTypes) wallTypes.emplace_back(w.name);
    s["layouts"] = std::move(layouts);
    s["materials"] = std::move(materials);
    s["wallTypes"] = std::move(wallTypes);

    // An empty drawing has no extent: null rather than an inverted box.
    BBox2 box = GeometryOps::bounds(doc, true);
    if (box.isEmpty()) {
        s["bounds"] = nullptr;
    } else {
        boost::json::object b;
        b["min"] = encoded(box.min);
        b["max"] = encoded(box.max);
        s["bounds"] = std::move(b);
    }
    textForNonFinite(s["bounds"]);
    return s;
}

boost::json::array entities(const ZorvaDocument& doc, const std::optional<std::string>& type,
                            const std::optional<std::string>& layer) {
    std::optional<std::string> wanted;
    if (type) wanted = resolvedType(*type);
    boost::json::array out;
    for (const Entity& e : doc.entities) {
        if (wanted && e.typeName() != *wanted) continue;
        if (layer && !TextCase::equalIgnoringCase(e.layer, *layer)) continue;
        out.push_back(object(e));
    }
    return out;
}

boost::json::array elements(const ZorvaDocument& doc, const std::optional<std::string>& type,
                            std::optional<std::int64_t> level) {
    std::optional<std::string> wanted;
    if (type) wanted = resolvedType(*type);
    boost::json::array out;
    for (const BIMElement& e : doc.elements) {
        // Element type names carry capitals ("curtainWall"): compare caselessly.
        if (wanted && !TextCase::equalIgnoringCase(e.typeName(), *wanted)) continue;
        if (level && e.level != *level) continue;
        out.push_back(object(e));
    }
    return out;
}

}  // namespace zorva::ZorvaJSON
