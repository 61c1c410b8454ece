// Where a drawing keeps its constraints: one compact JSON text in the
// variable GEOMCONSTRAINTS, keys sorted at every level and slashes escaped,
// read back strictly (one bad constraint makes the whole text unreadable,
// and the reader says which and why).

#include "engine/Geometry/ConstraintStore.h"

#include "engine/Math/Json.h"
#include "engine/Math/TextCase.h"
#include "engine/Model/Document.h"

#include <boost/json/value.hpp>

#include <charconv>


#include <algorithm>
#include <cmath>
#include <mutex>
#include <stdexcept>
#include <string_view>

namespace zorva {

bool isDimensional(ConstraintKind kind) { return int(kind) >= int(ConstraintKind::distance); }

// ---- storage -----------------------------------------------------------------------------

namespace {

namespace bj = boost::json;

bool finiteConstraint(const GeoConstraint& c) {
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

namespace {

// The last few stored texts and what they decode to. A drag alternates
// between two texts (with and without its temporary constraint); four
// entries keep both and the drawings around them.
class StoredConstraintsCache {
public:
    static StoredConstraintsCache& shared() {
        static StoredConstraintsCache cache;
        return cache;
    }

    std::shared_ptr<const Constraints::StoredConstraints> find(std::string_view text) {
        std::lock_guard lock(mutex_);
        for (std::size_t i = 0; i < recent_.size(); ++i)
            if (*recent_[i].first == text) {
                const auto at = recent_.begin() + std::ptrdiff_t(i);
                std::rotate(recent_.begin(), at, at + 1);
                return recent_.front().second;
            }
        return nullptr;
    }

    void remember(std::string text, std::shared_ptr<const Constraints::StoredConstraints> stored) {
        std::lock_guard lock(mutex_);
        recent_.insert(recent_.begin(), {std::make_shared<const std::string>(std::move(text)), std::move(stored)});
        if (recent_.size() > 4) recent_.pop_back();
    }

private:
    std::mutex mutex_;
    std::vector<std::pair<std::shared_ptr<const std::string>, std::shared_ptr<const Constraints::StoredConstraints>>>
        recent_;
};

bj::object constraintObject(const GeoConstraint& c) {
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
    return o;
}

constexpr Json::WriteOptions kStoredForm{.pretty = false, .sortKeys = true, .escapeSlashes = true};

// Compact text with sorted keys and escaped slashes.
std::string storedJson(const bj::value& v) { return Json::write(v, kStoredForm); }

// One member of the snapshot, "key":[numbers], written straight into one
// text: a solve rewrites thousands of them.
std::string snapshotMember(const std::string& key, const std::vector<double>& values) {
    std::string out;
    out.reserve(key.size() + 4 + 20 * values.size());
    Json::append(out, bj::string_view(key), kStoredForm, 0);
    out += ":[";
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (i) out += ',';
        Json::append(out, values[i], kStoredForm, 0);
    }
    out += ']';
    return out;
}

// The pieces of the last text written: a solve changes the snapshot of a
// few entities and nothing else, so the rest is reused while it stays equal.
struct StoredTextPieces {
    std::mutex mutex;
    Constraints::ConstraintList constraints;
    std::string constraintsText;
    Constraints::ParameterTable parameters;
    std::string parametersText;
    // Snapshot key to its values and its member text ("key":[...]).
    std::map<std::string, std::pair<std::vector<double>, std::string>> snapshot;
};

std::optional<std::string> encodeConstraints(const Constraints::ConstraintList& constraints, std::int64_t nextID,
                                             const Constraints::ParameterTable& parameters,
                                             const Constraints::Snapshot& snapshot) {
    for (const GeoConstraint& c : *constraints)
        if (!finiteConstraint(c)) return std::nullopt;
    for (const auto& [k, values] : snapshot)
        for (double v : values)
            if (!std::isfinite(v)) return std::nullopt;

    static StoredTextPieces pieces;
    std::lock_guard lock(pieces.mutex);
    if (!pieces.constraints || (pieces.constraints != constraints && *pieces.constraints != *constraints)) {
        std::string text = "[";
        for (std::size_t i = 0; i < constraints->size(); ++i) {
            if (i) text += ',';
            text += storedJson(constraintObject((*constraints)[i]));
        }
        text += ']';
        pieces.constraintsText = std::move(text);
    }
    pieces.constraints = constraints;
    if (!pieces.parameters || (pieces.parameters != parameters && *pieces.parameters != *parameters)) {
        bj::object params;
        for (const auto& [k, v] : *parameters) params[k] = v;
        pieces.parametersText = storedJson(params);
    }
    pieces.parameters = parameters;
    // Both maps are in key order: walk them side by side.
    std::map<std::string, std::pair<std::vector<double>, std::string>> members;
    std::size_t snapshotSize = 2;
    auto old = pieces.snapshot.begin();
    for (const auto& [k, values] : snapshot) {
        while (old != pieces.snapshot.end() && old->first < k) ++old;
        auto at = members.end();
        if (old != pieces.snapshot.end() && old->first == k && old->second.first == values) {
            auto node = pieces.snapshot.extract(old++);
            at = members.insert(members.end(), std::move(node));
        } else {
            at = members.emplace_hint(members.end(), k, std::pair{values, snapshotMember(k, values)});
        }
        snapshotSize += at->second.second.size() + 1;
    }
    pieces.snapshot = std::move(members);

    std::string out;
    out.reserve(pieces.constraintsText.size() + pieces.parametersText.size() + snapshotSize + 64);
    out += "{\"constraints\":";
    out += pieces.constraintsText;
    out += ",\"nextID\":";
    out += std::to_string(nextID);
    out += ",\"parameters\":";
    out += pieces.parametersText;
    out += ",\"snapshot\":{";
    bool first = true;
    for (const auto& [k, member] : pieces.snapshot) {
        if (!first) out += ',';
        first = false;
        out += member.second;
    }
    out += "}}";
    return out;
}

}  // namespace

namespace Constraints {

ConstraintIndex::ConstraintIndex(const std::vector<GeoConstraint>& constraints) {
    for (const GeoConstraint& c : constraints)
        for (const CRef& r : c.refs) referenced.push_back(r.entity);
    std::sort(referenced.begin(), referenced.end());
    referenced.erase(std::unique(referenced.begin(), referenced.end()), referenced.end());
    refStart.reserve(constraints.size() + 1);
    refStart.push_back(0);
    for (const GeoConstraint& c : constraints) {
        for (const CRef& r : c.refs)
            refPosition.push_back(
                std::uint32_t(std::lower_bound(referenced.begin(), referenced.end(), r.entity) - referenced.begin()));
        refStart.push_back(std::uint32_t(refPosition.size()));
        if (!c.reference)
            activePlaces.insert(activePlaces.end(), refPosition.end() - std::ptrdiff_t(c.refs.size()),
                                refPosition.end());
    }
    std::sort(activePlaces.begin(), activePlaces.end());
    activePlaces.erase(std::unique(activePlaces.begin(), activePlaces.end()), activePlaces.end());
}

StoredConstraints::StoredConstraints(ConstraintList list, std::int64_t next, ParameterTable params, Snapshot snap,
                                     std::shared_ptr<const ConstraintIndex> given)
    : constraints(std::move(list)),
      nextID(next),
      parameters(std::move(params)),
      snapshot(std::move(snap)),
      index(given ? std::move(given) : std::make_shared<const ConstraintIndex>(*constraints)) {
    // Entries keyed by exactly an id's decimal text, placed by that id.
    snapshotOfReferenced.assign(index->referenced.size(), nullptr);
    for (const auto& [key, values] : snapshot) {
        std::int64_t id = 0;
        const auto [end, ec] = std::from_chars(key.data(), key.data() + key.size(), id);
        if (ec != std::errc{} || end != key.data() + key.size()) continue;
        const auto& ids = index->referenced;
        const auto it = std::lower_bound(ids.begin(), ids.end(), id);
        if (it == ids.end() || *it != id || std::to_string(id) != key) continue;
        snapshotOfReferenced[std::size_t(it - ids.begin())] = &values;
    }
}

ConstraintSet StoredConstraints::set() const {
    ConstraintSet s;
    s.constraints = *constraints;
    s.nextID = nextID;
    s.parameters = *parameters;
    s.snapshot = snapshot;
    return s;
}

namespace {

std::shared_ptr<const StoredConstraints> storedFrom(ConstraintSet set) {
    return std::make_shared<const StoredConstraints>(
        std::make_shared<const std::vector<GeoConstraint>>(std::move(set.constraints)), set.nextID,
        std::make_shared<const std::map<std::string, std::string>>(std::move(set.parameters)), std::move(set.snapshot));
}

}  // namespace

std::shared_ptr<const StoredConstraints> storedConstraints(const ZorvaDocument& doc) {
    static const auto empty = storedFrom(ConstraintSet{});
    auto it = doc.variables->find(std::string(ConstraintSet::variable));
    if (it == doc.variables->end()) return empty;
    const std::string& text = it->second;
    auto& cache = StoredConstraintsCache::shared();
    if (auto hit = cache.find(text)) return hit;
    ConstraintSet set;
    try {
        set = ConstraintSet::parse(text);
    } catch (const std::exception&) {
        set = {};
    }
    auto stored = storedFrom(std::move(set));
    cache.remember(text, stored);
    return stored;
}

void saveConstraints(ZorvaDocument& doc, ConstraintList constraints, std::int64_t nextID, ParameterTable parameters,
                     Snapshot snapshot, std::shared_ptr<const ConstraintIndex> index) {
    if (constraints->empty() && parameters->empty()) {
        doc.variables.mut().erase(std::string(ConstraintSet::variable));
        return;
    }
    auto text = encodeConstraints(constraints, nextID, parameters, snapshot);
    if (!text) return;
    // The next read of this text (the updater after the next edit) finds it
    // decoded; it reads back as exactly these parts.
    StoredConstraintsCache::shared().remember(
        *text, std::make_shared<const StoredConstraints>(std::move(constraints), nextID, std::move(parameters),
                                                         std::move(snapshot), std::move(index)));
    doc.setVariable(ConstraintSet::variable, std::move(*text));
}

}  // namespace Constraints

ConstraintSet ConstraintSet::load(const ZorvaDocument& doc) { return Constraints::storedConstraints(doc)->set(); }

std::optional<std::string> ConstraintSet::encode() const {
    return encodeConstraints(std::make_shared<const std::vector<GeoConstraint>>(constraints), nextID,
                             std::make_shared<const std::map<std::string, std::string>>(parameters), snapshot);
}

void ConstraintSet::save(ZorvaDocument& doc) const {
    Constraints::saveConstraints(doc, std::make_shared<const std::vector<GeoConstraint>>(constraints), nextID,
                                 std::make_shared<const std::map<std::string, std::string>>(parameters), snapshot);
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
