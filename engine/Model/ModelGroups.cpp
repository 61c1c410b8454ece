#include "engine/Model/ModelGroups.h"

#include "engine/Math/Format.h"
#include "engine/Math/JsonCoding.h"
#include "engine/Math/TextCase.h"
#include "engine/Model/Document.h"
#include "engine/Model/ElementTransform.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <set>
#include <unordered_map>
#include <utility>

namespace zorva {

void hashAppend(Hasher& h, const ModelGroup& v) {
    hashAppend(h, v.name);
    hashAppend(h, v.elements);
}

boost::json::value toJson(const ModelGroup& v) {
    Json::ObjectWriter w;
    w.set("name", v.name).set("elements", v.elements);
    return w.take();
}

void fromJson(const boost::json::value& j, ModelGroup& v) {
    Json::ObjectReader r(j);
    const auto* name = r.find("name");
    if (!name || name->is_null()) Json::ObjectReader::throwMissing("name");
    r.required("name", v.name);
    r.orDefault("elements", v.elements, std::vector<BIMElement>{});
}

namespace ModelGroups {

namespace {

std::optional<std::string> propOf(const BIMElement& e, std::string_view key) {
    auto it = e.props.find(std::string(key));
    if (it == e.props.end()) return std::nullopt;
    return it->second;
}

// An optional sign then digits only, within 64 bits.
std::optional<std::int64_t> decimalInteger(std::string_view s) {
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    std::string_view digits = s;
    if (!digits.empty() && digits.front() == '-') digits.remove_prefix(1);
    if (digits.empty() || digits.find_first_not_of("0123456789") != std::string_view::npos) return std::nullopt;
    std::int64_t value = 0;
    auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    if (ec != std::errc() || ptr != s.data() + s.size()) return std::nullopt;
    return value;
}

// A finite number, or 0: placements come from props that users may edit.
double numberOrZero(const std::optional<std::string>& text) {
    if (!text) return 0;
    std::string_view s = *text;
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    double value = 0;
    auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), value, std::chars_format::general);
    if (ec != std::errc() || ptr != s.data() + s.size() || !std::isfinite(value)) return 0;
    return value;
}

ModelGroup* groupNamed(ZorvaDocument& doc, std::string_view name) {
    const auto& groups = *doc.modelGroups;
    for (std::size_t i = 0; i < groups.size(); ++i)
        if (TextCase::equalIgnoringCase(groups[i].name, name)) return &doc.modelGroups.mut()[i];
    return nullptr;
}

const ModelGroup* groupNamed(const ZorvaDocument& doc, std::string_view name) {
    for (const auto& g : *doc.modelGroups)
        if (TextCase::equalIgnoringCase(g.name, name)) return &g;
    return nullptr;
}

void tag(BIMElement& e, std::string_view group, std::int64_t instance, Vec2 at, double rotation) {
    e.props[std::string(groupKey)] = std::string(group);
    e.props[std::string(instanceKey)] = std::to_string(instance);
    e.props[std::string(xKey)] = fmt(at.x, 9);
    e.props[std::string(yKey)] = fmt(at.y, 9);
    e.props[std::string(rotationKey)] = fmt(rotation, 12);
}

void untag(BIMElement& e) {
    for (auto key : keys) e.props.erase(std::string(key));
}

OpeningGeom* openingOf(BIMElement& e) { return std::get_if<OpeningGeom>(&e.geometry.value); }
const OpeningGeom* openingOf(const BIMElement& e) { return std::get_if<OpeningGeom>(&e.geometry.value); }

// The id list of the instance that holds the element, with its group name and
// number; nothing when the element, its keys or its instance are missing.
struct InstanceOf {
    std::string group;
    std::int64_t number = 0;
    std::vector<std::int64_t> ids;
    std::map<std::int64_t, std::vector<std::int64_t>> all;
};

std::optional<InstanceOf> instanceOf(std::int64_t id, const ZorvaDocument& doc) {
    auto element = doc.element(id);
    if (!element) return std::nullopt;
    auto group = propOf(*element, groupKey);
    auto numberText = propOf(*element, instanceKey);
    if (!group || !numberText) return std::nullopt;
    auto number = decimalInteger(*numberText);
    if (!number) return std::nullopt;
    auto all = instances(*group, doc);
    auto it = all.find(*number);
    if (it == all.end()) return std::nullopt;
    return InstanceOf{*group, *number, it->second, std::move(all)};
}

}  // namespace

std::vector<BIMElement> definition(const std::vector<BIMElement>& members, Vec2 origin, double rotation) {
    const Transform2D toLocal = Transform2D::rotation(-rotation, Vec2{}) * Transform2D::translation(-origin);
    std::unordered_map<std::int64_t, std::size_t> position;
    for (std::size_t i = 0; i < members.size(); ++i) position.try_emplace(members[i].id, i);

    std::vector<BIMElement> result;
    result.reserve(members.size());
    for (const auto& member : members) {
        BIMElement e = member;
        e.geometry = CommandHelpers::transform(e.geometry, toLocal);
        if (auto* opening = openingOf(e)) {
            auto host = position.find(opening->hostWall);
            if (host != position.end()) opening->hostWall = -static_cast<std::int64_t>(host->second) - 1;
        }
        untag(e);
        e.id = 0;
        result.push_back(std::move(e));
    }
    return result;
}

std::int64_t create(std::string_view name, const std::vector<std::int64_t>& ids, Vec2 origin, ZorvaDocument& doc) {
    std::vector<BIMElement> picked;
    std::set<std::int64_t> pickedIds;
    for (std::int64_t id : ids) {
        // An id given twice names one member.
        if (pickedIds.contains(id)) continue;
        if (auto e = doc.element(id)) {
            picked.push_back(*e);
            pickedIds.insert(id);
        }
    }
    // A chosen wall brings the openings it hosts.
    for (const auto& e : doc.elements) {
        if (pickedIds.contains(e.id)) continue;
        if (const auto* opening = openingOf(e); opening && pickedIds.contains(opening->hostWall)) {
            picked.push_back(e);
            pickedIds.insert(e.id);
        }
    }
    // An opening chosen without its wall is no member.
    std::erase_if(picked, [&](const BIMElement& e) {
        const auto* opening = openingOf(e);
        return opening && !pickedIds.contains(opening->hostWall);
    });
    if (picked.empty()) return 0;

    auto elements = definition(picked, origin, 0);
    if (auto* group = groupNamed(doc, name)) {
        group->name = std::string(name);
        group->elements = std::move(elements);
    } else {
        doc.modelGroups.mut().push_back(ModelGroup{std::string(name), std::move(elements)});
    }

    for (const auto& member : picked) {
        auto index = doc.elementIndex(member.id);
        if (!index) continue;
        auto& e = doc.elements.mut(*index);
        tag(e, name, 1, origin, 0);
    }
    return static_cast<std::int64_t>(picked.size());
}

std::map<std::int64_t, std::vector<std::int64_t>> instances(std::string_view name, const ZorvaDocument& doc) {
    std::map<std::int64_t, std::vector<std::int64_t>> result;
    const std::string group(groupKey), instance(instanceKey);
    for (const auto& e : doc.elements) {
        auto g = e.props.find(group);
        if (g == e.props.end() || !TextCase::equalIgnoringCase(g->second, name)) continue;
        auto n = e.props.find(instance);
        std::int64_t number = n == e.props.end() ? 0 : decimalInteger(n->second).value_or(0);
        result[number].push_back(e.id);
    }
    return result;
}

std::vector<std::int64_t> place(std::string_view name, Vec2 at, double rotation, std::optional<std::int64_t> level,
                                std::optional<std::int64_t> instance, ZorvaDocument& doc) {
    const ModelGroup* group = groupNamed(std::as_const(doc), name);
    if (!group) return {};
    // The group row may move when the document changes below.
    const std::string groupName = group->name;
    const std::vector<BIMElement> definitionElements = group->elements;

    std::int64_t number = 1;
    if (instance) {
        number = *instance;
    } else if (auto existing = instances(groupName, doc); !existing.empty()) {
        std::int64_t largest = existing.rbegin()->first;
        // With the largest number in use there is no next one.
        if (largest == std::numeric_limits<std::int64_t>::max()) return {};
        number = largest + 1;
    }
    if (definitionElements.empty()) return {};
    // Placing must not run out of ids half-way.
    auto needed = static_cast<std::int64_t>(definitionElements.size());
    if (doc.nextID > std::numeric_limits<std::int64_t>::max() - needed) return {};

    const Transform2D toWorld = Transform2D::translation(at) * Transform2D::rotation(rotation, Vec2{});
    std::vector<std::optional<std::int64_t>> placedIds(definitionElements.size());
    std::vector<std::int64_t> result;
    for (std::size_t k = 0; k < definitionElements.size(); ++k) {
        BIMElement e = definitionElements[k];
        e.id = doc.allocateID();
        e.geometry = CommandHelpers::transform(e.geometry, toWorld);
        if (auto* opening = openingOf(e); opening && opening->hostWall < 0) {
            // -(k + 1) names the member at position k; it must already be placed.
            std::int64_t local = opening->hostWall;
            if (local == std::numeric_limits<std::int64_t>::min()) continue;
            auto hostPosition = static_cast<std::uint64_t>(-local - 1);
            if (hostPosition >= k || !placedIds[hostPosition]) continue;
            opening->hostWall = *placedIds[hostPosition];
        }
        if (level) e.level = *level;
        tag(e, groupName, number, at, rotation);
        doc.ensureLayer(e.layer);
        placedIds[k] = e.id;
        result.push_back(e.id);
        doc.elements.push_back(std::move(e));
    }
    return result;
}

GroupPlacement placement(const BIMElement& element) {
    return {{numberOrZero(propOf(element, xKey)), numberOrZero(propOf(element, yKey))},
            numberOrZero(propOf(element, rotationKey))};
}

std::int64_t update(std::int64_t fromInstanceOf, ZorvaDocument& doc) {
    auto found = instanceOf(fromInstanceOf, doc);
    if (!found) return 0;
    std::vector<BIMElement> members;
    for (std::int64_t id : found->ids)
        if (auto e = doc.element(id)) members.push_back(std::move(*e));
    GroupPlacement edited = placement(*doc.element(fromInstanceOf));
    ModelGroup* group = groupNamed(doc, found->group);
    if (!group) return 0;
    group->elements = definition(members, edited.origin, edited.rotation);

    std::int64_t rebuilt = 0;
    for (const auto& [number, ids] : found->all) {
        if (number == found->number || ids.empty()) continue;
        auto first = doc.element(ids.front());
        if (!first) continue;
        GroupPlacement at = placement(*first);
        std::int64_t level = first->level;
        doc.remove(std::set<std::int64_t>(ids.begin(), ids.end()));
        place(found->group, at.origin, at.rotation, level, number, doc);
        ++rebuilt;
    }
    return rebuilt;
}

std::int64_t ungroup(std::int64_t instanceOfId, ZorvaDocument& doc) {
    auto found = instanceOf(instanceOfId, doc);
    if (!found || found->ids.empty()) return 0;
    for (std::int64_t id : found->ids)
        if (auto index = doc.elementIndex(id)) untag(doc.elements.mut(*index));
    return static_cast<std::int64_t>(found->ids.size());
}

}  // namespace ModelGroups
}  // namespace zorva
