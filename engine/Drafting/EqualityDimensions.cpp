// Equality dimension chains: creation, display, dissolving and the updater
// that keeps the objects equally spaced.

#include "engine/Drafting/EqualityDimensions.h"

#include "engine/Drafting/AssociativeDimensions.h"
#include "engine/Geometry/GeometryOps.h"
#include "engine/Math/Format.h"
#include "engine/Math/TextValues.h"
#include "engine/Model/Document.h"
#include "engine/Model/Entity.h"

#include <algorithm>
#include <cmath>

namespace zorva::EqualityDimensions {

namespace {

// A whole decimal number with an optional sign and nothing else.
std::optional<std::int64_t> eqInteger(std::string_view text) {
    if (text.empty()) return std::nullopt;
    for (std::size_t i = 0; i < text.size(); ++i)
        if (!((text[i] >= '0' && text[i] <= '9') || (i == 0 && text.size() > 1 && (text[i] == '-' || text[i] == '+'))))
            return std::nullopt;
    const auto n = TextValues::integer(text);
    if (!n) return std::nullopt;
    return std::int64_t(*n);
}

std::vector<std::int64_t> eqRefIds(std::string_view text) {
    std::vector<std::int64_t> ids;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find(',', start);
        if (end == std::string_view::npos) end = text.size();
        if (const auto id = eqInteger(text.substr(start, end - start))) ids.push_back(*id);
        start = end + 1;
    }
    return ids;
}

std::string eqIdList(const std::vector<std::int64_t>& ids) {
    std::string out;
    for (std::size_t i = 0; i < ids.size(); ++i) {
        if (i) out += ",";
        out += std::to_string(ids[i]);
    }
    return out;
}

// Entities of the group (its exact decimal text), in document order.
template <class Visit>
void forEachInGroup(std::int64_t group, ZorvaDocument& doc, Visit visit) {
    const std::string key = std::to_string(group);
    for (std::size_t i = 0; i < doc.entities.size(); ++i) {
        const auto it = doc.entities[i].props.find(std::string(groupProp));
        if (it == doc.entities[i].props.end() || it->second != key) continue;
        Entity e = doc.entities[i];
        if (visit(e)) doc.entities.set(i, std::move(e));
    }
}

}  // namespace

std::optional<std::string> refKey(const Geometry& geometry) {
    using K = Geometry::Kind;
    switch (geometry.kind()) {
        case K::point:
        case K::circle:
        case K::ellipse:
        case K::text:
        case K::insert: return std::string("0");
        case K::line:
        case K::arc: return std::string("2");
        case K::polyline:
            if (geometry.as<PolylineGeom>()->vertices.empty()) return std::nullopt;
            return std::string("0");
        default: return std::nullopt;
    }
}

std::optional<Vec2> refPoint(const Geometry& geometry) {
    const auto key = refKey(geometry);
    if (!key) return std::nullopt;
    return DimAssociation::point(geometry, *key);
}

std::map<std::int64_t, std::vector<std::size_t>> groups(const ZorvaDocument& doc) {
    std::map<std::int64_t, std::vector<std::size_t>> out;
    for (std::size_t i = 0; i < doc.entities.size(); ++i) {
        const auto it = doc.entities[i].props.find(std::string(groupProp));
        if (it == doc.entities[i].props.end()) continue;
        if (const auto g = eqInteger(it->second)) out[*g].push_back(i);
    }
    return out;
}

bool respace(const std::vector<std::int64_t>& ids, Vec2 dir, ZorvaDocument& doc) {
    const std::size_t n = ids.size();
    if (n <= 2) return false;
    const auto firstIndex = doc.entityIndex(ids.front()), lastIndex = doc.entityIndex(ids.back());
    if (!firstIndex || !lastIndex) return false;
    const auto p0 = refPoint(doc.entities[*firstIndex].geometry), pL = refPoint(doc.entities[*lastIndex].geometry);
    if (!p0 || !pL) return false;
    const double a = p0->dot(dir), span = pL->dot(dir) - a;
    bool moved = false;
    for (std::size_t k = 1; k + 1 < n; ++k) {
        const auto index = doc.entityIndex(ids[k]);
        if (!index) continue;
        const auto q = refPoint(doc.entities[*index].geometry);
        if (!q) continue;
        const double m = a + double(k) * span / double(n - 1) - q->dot(dir);
        if (!(std::fabs(m) > 1e-9)) continue;
        Entity e = doc.entities[*index];
        e.geometry = GeometryOps::transform(e.geometry, Transform2D::translation(dir * m));
        doc.entities.set(*index, std::move(e));
        moved = true;
    }
    return moved;
}

std::vector<std::int64_t> create(const std::vector<std::int64_t>& ids, Vec2 direction, Vec2 location,
                                 ZorvaDocument& doc, const std::optional<std::string>& style) {
    const Vec2 d = direction.x * direction.x + direction.y * direction.y > 1e-18 ? direction / direction.length()
                                                                                  : Vec2{1, 0};
    std::vector<std::pair<std::int64_t, Vec2>> kept;
    for (std::int64_t id : ids) {
        const auto index = doc.entityIndex(id);
        if (!index) continue;
        if (const auto p = refPoint(doc.entities[*index].geometry)) kept.emplace_back(id, *p);
    }
    if (kept.size() < 3) return {};
    std::stable_sort(kept.begin(), kept.end(),
                     [&](const auto& l, const auto& r) { return l.second.dot(d) < r.second.dot(d); });
    const auto existing = groups(doc);
    const std::int64_t group = existing.empty() ? 1 : existing.rbegin()->first + 1;
    std::vector<std::int64_t> sorted;
    for (const auto& [id, p] : kept) sorted.push_back(id);
    respace(sorted, d, doc);

    const double angle = std::atan2(d.y, d.x);
    const std::string refs = eqIdList(sorted), dirText = fmt(angle, 12);
    const std::string styleName = style ? *style : doc.dimStyle().name;
    std::vector<std::int64_t> made;
    for (std::size_t k = 0; k + 1 < sorted.size(); ++k) {
        const auto ia = doc.entityIndex(sorted[k]), ib = doc.entityIndex(sorted[k + 1]);
        if (!ia || !ib) continue;
        const Geometry& ga = doc.entities[*ia].geometry;
        const Geometry& gb = doc.entities[*ib].geometry;
        const auto pa = refPoint(ga), pb = refPoint(gb);
        if (!pa || !pb) continue;
        Entity e;
        e.layer = "0";
        e.color = ColorRef::byLayer();
        e.geometry = DimensionGeom{DimKind::linear, {*pa, *pb, location}, angle, std::string("EQ"), styleName};
        DimAssociation::RefMap assoc;
        assoc[0] = {sorted[k], *refKey(ga)};
        assoc[1] = {sorted[k + 1], *refKey(gb)};
        if (const auto text = DimAssociation::text(assoc)) e.props[std::string(DimAssociation::prop)] = *text;
        e.props[std::string(groupProp)] = std::to_string(group);
        e.props[std::string(refsProp)] = refs;
        e.props[std::string(dirProp)] = dirText;
        e.props[std::string(showProp)] = "EQ";
        made.push_back(doc.add(std::move(e)));
    }
    return made;
}

void setDisplay(std::string_view display, std::int64_t group, ZorvaDocument& doc) {
    const bool showEq = display == "EQ";
    forEachInGroup(group, doc, [&](Entity& e) {
        auto* dim = e.geometry.mut<DimensionGeom>();
        if (!dim) return false;
        dim->textOverride = showEq ? std::optional<std::string>("EQ") : std::nullopt;
        e.props[std::string(showProp)] = showEq ? "EQ" : "value";
        return true;
    });
}

void dissolve(std::int64_t group, ZorvaDocument& doc) {
    setDisplay("value", group, doc);
    forEachInGroup(group, doc, [](Entity& e) {
        for (std::string_view key : {groupProp, refsProp, dirProp, showProp}) e.props.erase(std::string(key));
        return true;
    });
}

bool updateAll(ZorvaDocument& doc) {
    bool changed = false;
    for (const auto& [group, members] : groups(doc)) {
        if (members.empty()) continue;
        const Entity& first = doc.entities[members.front()];
        const auto refsIt = first.props.find(std::string(refsProp));
        const std::vector<std::int64_t> ids = refsIt == first.props.end() ? std::vector<std::int64_t>{}
                                                                          : eqRefIds(refsIt->second);
        const auto dirIt = first.props.find(std::string(dirProp));
        double angle = dirIt == first.props.end() ? 0 : TextValues::number(dirIt->second).value_or(0);
        if (!std::isfinite(angle)) angle = 0;
        const bool allThere =
            ids.size() > 2 && std::all_of(ids.begin(), ids.end(), [&](std::int64_t id) { return doc.entityIndex(id).has_value(); });
        if (allThere) {
            changed |= respace(ids, {std::cos(angle), std::sin(angle)}, doc);
        } else {
            dissolve(group, doc);
            changed = true;
        }
    }
    return changed;
}

}  // namespace zorva::EqualityDimensions
