// Where a drawing keeps its constraints: one compact JSON text in the
// variable GEOMCONSTRAINTS, keys sorted at every level and slashes escaped,
// read back strictly (one bad constraint makes the whole text unreadable,
// and the reader says which and why).

#include "engine/Geometry/GeometricConstraints.h"

#include "engine/Math/Json.h"
#include "engine/Math/TextCase.h"
#include "engine/Model/Document.h"

#include <boost/json/value.hpp>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace zorva {

bool isDimensional(ConstraintKind kind) { return int(kind) >= int(ConstraintKind::distance); }

// ---- storage -----------------------------------------------------------------------------

namespace {

namespace bj = boost::json;

bool isFiniteConstraint(const GeoConstraint& c) {
    if (c.value && !std::isfinite(*c.value)) return false;
    return !c.anchor || (std::isfinite(c.anchor->x) && std::isfinite(c.anchor->y));
}

[[noreturn]] void malformed(const std::string& what) {
    throw std::runtime_error("The stored constraint set cannot be read: " + what + ".");
}

std::int64_t integerAt(const bj::object& o, std::string_view key, const std::string& where) {
    auto it = o.find(key);
    if (it == o.end()) malformed(where + " has no \"" + std::string(key) + "\"");
    if (it->value().is_int64()) return it->value().get_int64();
    if (it->value().is_uint64() && it->value().get_uint64() <= std::uint64_t(INT64_MAX))
        return std::int64_t(it->value().get_uint64());
    if (it->value().is_double()) {
        const double d = it->value().get_double();
        if (std::trunc(d) == d && std::fabs(d) < 9.2e18) return std::int64_t(d);
    }
    malformed(where + "." + std::string(key) + " is not an integer");
}

double numberOf(const bj::value& v, const std::string& where) {
    if (v.is_double()) return v.get_double();
    if (v.is_int64()) return double(v.get_int64());
    if (v.is_uint64()) return double(v.get_uint64());
    malformed(where + " is not a number");
}

}  // namespace

ConstraintSet ConstraintSet::parse(std::string_view text) {
    bj::value root;
    try {
        root = Json::parse(text);
    } catch (const JsonError& e) {
        malformed(std::string("the text is not JSON (") + e.what() + ")");
    }
    if (!root.is_object()) malformed("the text is not an object");
    const bj::object& top = root.get_object();
    ConstraintSet set;
    if (auto it = top.find("constraints"); it != top.end()) {
        if (!it->value().is_array()) malformed("\"constraints\" is not a list");
        std::size_t i = 0;
        for (const bj::value& item : it->value().get_array()) {
            const std::string where = "constraint " + std::to_string(i++);
            if (!item.is_object()) malformed(where + " is not an object");
            const bj::object& o = item.get_object();
            GeoConstraint c;
            c.id = integerAt(o, "id", where);
            auto kind = o.find("kind");
            if (kind == o.end() || !kind->value().is_string()) malformed(where + " has no \"kind\"");
            const std::string_view kindText(kind->value().get_string().data(), kind->value().get_string().size());
            auto parsed = parseEnum<ConstraintKind>(kindText);
            if (!parsed) malformed(where + " has the unknown kind \"" + std::string(kindText) + "\"");
            c.kind = *parsed;
            if (auto refs = o.find("refs"); refs != o.end()) {
                if (!refs->value().is_array()) malformed(where + ".refs is not a list");
                for (const bj::value& r : refs->value().get_array()) {
                    if (!r.is_object()) malformed(where + " has a reference that is not an object");
                    c.refs.push_back({integerAt(r.get_object(), "entity", where + ".refs"),
                                      integerAt(r.get_object(), "part", where + ".refs")});
                }
            }
            if (auto v = o.find("value"); v != o.end()) c.value = numberOf(v->value(), where + ".value");
            for (auto [key, field] : {std::pair{"expression", &c.expression}, std::pair{"name", &c.name}})
                if (auto v = o.find(key); v != o.end()) {
                    if (!v->value().is_string()) malformed(where + "." + key + " is not a text");
                    *field = std::string(v->value().get_string());
                }
            if (auto v = o.find("reference"); v != o.end()) {
                if (!v->value().is_bool()) malformed(where + ".reference is not true or false");
                c.reference = v->value().get_bool();
            }
            if (auto v = o.find("anchor"); v != o.end()) {
                if (!v->value().is_object()) malformed(where + ".anchor is not a point");
                const auto& a = v->value().get_object();
                auto x = a.find("x"), y = a.find("y");
                if (x == a.end() || y == a.end()) malformed(where + ".anchor lacks x or y");
                c.anchor = Vec2{numberOf(x->value(), where + ".anchor.x"), numberOf(y->value(), where + ".anchor.y")};
            }
            set.constraints.push_back(std::move(c));
        }
    }
    if (top.contains("nextID")) {
        set.nextID = integerAt(top, "nextID", "the set");
    } else {
        std::int64_t largest = 0;
        for (const auto& c : set.constraints) largest = std::max(largest, c.id);
        // Checked so that an id at the 64-bit limit cannot wrap around.
        set.nextID = largest == INT64_MAX ? INT64_MAX : largest + 1;
    }
    if (auto it = top.find("parameters"); it != top.end()) {
        if (!it->value().is_object()) malformed("\"parameters\" is not an object");
        for (const auto& m : it->value().get_object()) {
            if (!m.value().is_string()) malformed("parameter \"" + std::string(m.key()) + "\" is not a text");
            set.parameters[std::string(m.key())] = std::string(m.value().get_string());
        }
    }
    if (auto it = top.find("snapshot"); it != top.end()) {
        if (!it->value().is_object()) malformed("\"snapshot\" is not an object");
        for (const auto& m : it->value().get_object()) {
            if (!m.value().is_array()) malformed("snapshot entry \"" + std::string(m.key()) + "\" is not a list");
            std::vector<double> values;
            for (const bj::value& v : m.value().get_array()) values.push_back(numberOf(v, "a snapshot entry"));
            set.snapshot[std::string(m.key())] = std::move(values);
        }
    }
    return set;
}

ConstraintSet ConstraintSet::load(const ZorvaDocument& doc) {
    const auto text = doc.variable(variable);
    if (!text) return {};
    try {
        return parse(*text);
    } catch (const std::exception&) {
        return {};
    }
}

std::optional<std::string> ConstraintSet::encode() const {
    bj::array list;
    for (const GeoConstraint& c : constraints) {
        if (!isFiniteConstraint(c)) return std::nullopt;
        bj::object o;
        o["id"] = c.id;
        o["kind"] = std::string(enumName(c.kind));
        bj::array refs;
        for (const CRef& r : c.refs) refs.push_back(bj::object{{"entity", r.entity}, {"part", r.part}});
        o["refs"] = std::move(refs);
        if (c.value) o["value"] = *c.value;
        if (c.expression) o["expression"] = *c.expression;
        if (c.name) o["name"] = *c.name;
        o["reference"] = c.reference;
        if (c.anchor) o["anchor"] = bj::object{{"x", c.anchor->x}, {"y", c.anchor->y}};
        list.push_back(std::move(o));
    }
    bj::object params;
    for (const auto& [k, v] : parameters) params[k] = v;
    bj::object snap;
    for (const auto& [k, values] : snapshot) {
        bj::array a;
        for (double v : values) {
            if (!std::isfinite(v)) return std::nullopt;
            a.push_back(v);
        }
        snap[k] = std::move(a);
    }
    bj::object top{{"constraints", std::move(list)}, {"nextID", nextID}, {"parameters", std::move(params)},
                   {"snapshot", std::move(snap)}};
    const std::string text = Json::write(top, {.pretty = false, .sortKeys = true});
    // A slash only occurs inside texts, where it is written escaped.
    std::string out;
    out.reserve(text.size());
    for (char ch : text) {
        if (ch == '/') out += '\\';
        out += ch;
    }
    return out;
}

void ConstraintSet::save(ZorvaDocument& doc) const {
    if (constraints.empty() && parameters.empty()) {
        doc.variables.mut().erase(std::string(variable));
        return;
    }
    if (auto text = encode()) doc.setVariable(variable, std::move(*text));
}

std::vector<GeoConstraint> ConstraintSet::constraintsOf(std::int64_t entity) const {
    std::vector<GeoConstraint> out;
    for (const auto& c : constraints)
        if (std::any_of(c.refs.begin(), c.refs.end(), [&](const CRef& r) { return r.entity == entity; })) out.push_back(c);
    return out;
}

std::optional<GeoConstraint> ConstraintSet::named(std::string_view name) const {
    for (const auto& c : constraints)
        if (c.name && TextCase::equalIgnoringCase(*c.name, name)) return c;
    return std::nullopt;
}

std::string ConstraintSet::freshName(std::string_view prefix) const {
    // Each constraint and parameter rules out at most one number, so the
    // search ends within their count plus one.
    const std::size_t limit = constraints.size() + parameters.size() + 1;
    for (std::size_t i = 1;; ++i) {
        const std::string candidate = std::string(prefix) + std::to_string(i);
        bool taken = false;
        for (const auto& c : constraints) taken = taken || (c.name && TextCase::equalIgnoringCase(*c.name, candidate));
        for (const auto& [k, v] : parameters) taken = taken || TextCase::equalIgnoringCase(k, candidate);
        if (!taken || i > limit) return candidate;
    }
}

}  // namespace zorva
