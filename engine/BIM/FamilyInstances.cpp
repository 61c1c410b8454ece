// Family instances in the model: components and wall openings that show a
// document family, meshed for the model view, drawn in plan, and kept in
// step (size, errors) by the instance updater after every command.
//
// Components are evaluated once per distinct key at the zero placement and
// placed rigidly, so ten thousand chairs of one family cost one evaluation.
// The key is everything an evaluation reads: the document's families (nested
// families and family profiles are looked up there), its global parameters,
// the detail level, the family's name, the instance's type and its "fp."
// values. A family's content is hashed once per families table.

#include "engine/BIM/BIMUpdaters.h"
#include "engine/BIM/FamilyEngine.h"

#include "engine/BIM/ProfileLibrary.h"
#include "engine/BIM/WallFrame.h"
#include "engine/Math/Format.h"
#include "engine/Math/TextCase.h"
#include "engine/Model/Document.h"
#include "engine/Model/Families.h"

#include <cmath>
#include <memory>
#include <mutex>
#include <unordered_map>

namespace zorva {

namespace {

using EvaluationPtr = std::shared_ptr<const FamilyEngine::Result>;

struct InstanceKey {
    Table<FamilyDefinition> families;
    Table<FamilyParameter> globals;
    std::string detail;
    std::string family;  // folded
    std::optional<std::string> type;
    std::map<std::string, std::string> values;

    bool operator==(const InstanceKey& o) const {
        return detail == o.detail && family == o.family && type == o.type && values == o.values &&
               (families.sharesStorageWith(o.families) || *families == *o.families) &&
               (globals.sharesStorageWith(o.globals) || *globals == *o.globals);
    }
};

// Evaluations of components at the zero placement, shared by every thread.
class InstanceMemo {
public:
    EvaluationPtr find(const InstanceKey& key, std::uint64_t hash) {
        std::lock_guard lock(mutex_);
        auto [first, last] = entries_.equal_range(hash);
        for (auto it = first; it != last; ++it)
            if (it->second.first == key) {
                // Equal tables in other storage (a drawing read again): keep
                // the caller's, so later lookups compare by storage alone.
                it->second.first.families = key.families;
                it->second.first.globals = key.globals;
                return it->second.second;
            }
        return nullptr;
    }
    void store(InstanceKey key, std::uint64_t hash, EvaluationPtr result) {
        std::lock_guard lock(mutex_);
        if (entries_.size() >= kMaxEntries) entries_.clear();
        entries_.emplace(hash, std::make_pair(std::move(key), std::move(result)));
    }
    // The families table's content hash, computed once per storage.
    std::uint64_t familiesHash(const Table<FamilyDefinition>& families) {
        {
            std::lock_guard lock(mutex_);
            if (lastFamilies_ && lastFamilies_->sharesStorageWith(families)) return lastHash_;
        }
        Hasher h;
        hashAppend(h, *families);
        std::lock_guard lock(mutex_);
        lastFamilies_ = families;
        lastHash_ = h.value();
        return lastHash_;
    }

private:
    static constexpr std::size_t kMaxEntries = 4096;
    std::mutex mutex_;
    std::unordered_multimap<std::uint64_t, std::pair<InstanceKey, EvaluationPtr>> entries_;
    std::optional<Table<FamilyDefinition>> lastFamilies_;
    std::uint64_t lastHash_ = 0;
};

InstanceMemo& instanceMemo() {
    static InstanceMemo memo;
    return memo;
}

std::optional<std::string> familyTypeOf(const BIMElement& element) {
    if (auto it = element.props.find("familyType"); it != element.props.end()) return it->second;
    return std::nullopt;
}

// The family's evaluation for an instance at the zero placement.
EvaluationPtr zeroEvaluation(const FamilyDefinition& def, const BIMElement& element, const ZorvaDocument& doc) {
    InstanceKey key{doc.families, doc.globalParameters, FamilyVisibility::level(doc), TextCase::folded(def.name),
                    familyTypeOf(element), FamilyEngine::overrides(element.props)};
    auto& memo = instanceMemo();
    Hasher h;
    h.mix(memo.familiesHash(key.families));
    hashAppend(h, *key.globals);
    hashAppend(h, key.detail);
    hashAppend(h, key.family);
    hashAppend(h, key.type);
    hashAppend(h, key.values);
    const std::uint64_t hash = h.value();
    if (auto found = memo.find(key, hash)) return found;
    auto result = std::make_shared<FamilyEngine::Result>();
    FamilyEngine::build(def, doc, key.values, key.type, {}, FamilyPlacement{}, 0, *result);
    memo.store(std::move(key), hash, result);
    return result;
}

bool isFamilyComponent(const ComponentGeom& g) { return !g.block && !g.path && g.family; }

const FamilyDefinition* documentFamily(const ZorvaDocument& doc, std::string_view name) {
    auto index = Families::familyIndex(doc, name);
    return index ? &(*doc.families)[*index] : nullptr;
}

GroupList familyGroupsOf(const std::map<std::string, MeshAcc>& parts, std::int64_t id, const std::string& kind,
                   const FamilyPlacement* place) {
    GroupList out;
    for (const auto& [material, acc] : parts) {
        if (acc.mesh.indices.empty()) continue;
        MeshAcc placedAcc = place ? FamilyEngine::transformed(acc, *place) : acc;
        out.emplace_back(id, kind, material, std::move(placedAcc.mesh), std::move(placedAcc.edges));
    }
    return out;
}

}  // namespace

namespace FamilyEngine {

GroupList meshGroups(const FamilyDefinition& definition, const BIMElement& element, const ComponentGeom& g,
                     const ZorvaDocument& doc, double z0) {
    const auto result = zeroEvaluation(definition, element, doc);
    const FamilyPlacement at{{g.position.x, g.position.y, z0}, g.rotation};
    return familyGroupsOf(result->parts, element.id, "component", &at);
}

GroupList openingGroups(const FamilyDefinition& definition, const BIMElement& element, const OpeningGeom& o,
                        const WallFrame& f, double zBase, const ZorvaDocument& doc) {
    const std::map<std::string, double> host{{"width", o.width},
                                             {"height", o.height},
                                             {"sill", o.sill},
                                             {"wallthickness", 2 * f.h},
                                             {"framewidth", o.frameWidth}};
    auto values = overrides(element.props);
    std::erase_if(values, [](const auto& entry) {
        const std::string key = TextCase::lower(entry.first);
        return key == "width" || key == "height";
    });
    FamilyDefinition hosted = definition;
    std::map<std::string, double> extra;
    for (FamilyParameter& p : hosted.parameters)
        if (auto it = host.find(TextCase::lower(p.name)); it != host.end() && !p.formula) p.value = fmt(it->second, 9);
    for (const auto& [name, value] : host)
        if (!definition.parameter(name)) extra[name] = value;
    const Vec2 at = f.pos(o.offset), along = f.tangent(o.offset);
    const double turn = std::atan2(along.y, along.x) + (o.flipFacing ? kPi : 0);
    Result result;
    build(hosted, doc, values, familyTypeOf(element), extra, FamilyPlacement{{at.x, at.y, zBase + o.sill}, turn}, 0,
          result);
    const std::string kind = o.kind == OpeningKind::door ? "door" : o.kind == OpeningKind::window ? "window" : "opening";
    return familyGroupsOf(result.parts, element.id, kind, nullptr);
}

}  // namespace FamilyEngine

namespace FamilyInstances {

bool updateAll(ZorvaDocument& doc) {
    if (doc.families.empty()) return false;
    const ZorvaDocument before = doc;
    bool changed = false;
    std::size_t i = 0;
    for (auto it = before.elements.begin(); it != before.elements.end(); ++it, ++i) {
        const BIMElement& element = *it;
        const auto* g = std::get_if<ComponentGeom>(&element.geometry.value);
        if (!g || !isFamilyComponent(*g)) continue;
        const FamilyDefinition* def = documentFamily(before, *g->family);
        if (!def) continue;
        const auto result = zeroEvaluation(*def, element, before);
        const BBox3 b = result->bounds();
        if (b.isEmpty()) continue;
        const Vec3 size = b.max - b.min;
        const bool resize = std::fabs(size.x - g->size.x) >= 1e-6 || std::fabs(size.y - g->size.y) >= 1e-6 ||
                            std::fabs(size.z - g->size.z) >= 1e-6;
        std::optional<std::string> errors;
        for (const auto& e : result->errors) errors = errors ? *errors + "; " + e : e;
        auto stored = element.props.find("familyErrors");
        const std::optional<std::string> old =
            stored == element.props.end() ? std::nullopt : std::optional(stored->second);
        if (!resize && errors == old) continue;
        BIMElement& target = doc.elements.mut(i);
        if (resize) std::get<ComponentGeom>(target.geometry.value).size = size;
        if (errors != old) {
            if (errors) target.props["familyErrors"] = *errors;
            else target.props.erase("familyErrors");
        }
        changed = true;
    }
    return changed;
}

std::size_t count(std::string_view family, const ZorvaDocument& doc) {
    std::size_t n = 0;
    for (const BIMElement& element : doc.elements) {
        const auto* g = std::get_if<ComponentGeom>(&element.geometry.value);
        auto prop = element.props.find("family");
        if ((g && g->family && TextCase::equalIgnoringCase(*g->family, family)) ||
            (prop != element.props.end() && TextCase::equalIgnoringCase(prop->second, family)))
            ++n;
    }
    return n;
}

std::optional<std::vector<FamilySymbolLine>> planLines(const BIMElement& element, const ZorvaDocument& doc) {
    const auto* g = std::get_if<ComponentGeom>(&element.geometry.value);
    if (!g || !isFamilyComponent(*g)) return std::nullopt;
    const FamilyDefinition* def = documentFamily(doc, *g->family);
    if (!def) return std::nullopt;
    const auto result = zeroEvaluation(*def, element, doc);
    const double c = std::cos(g->rotation), s = std::sin(g->rotation);
    auto place = [&](Vec2 p) { return Vec2{g->position.x + p.x * c - p.y * s, g->position.y + p.x * s + p.y * c}; };
    std::vector<FamilySymbolLine> lines;
    for (const auto& outline : result->outlines) {
        FamilySymbolLine line{{}, true, false};
        for (Vec2 p : outline) line.points.push_back(place(p));
        lines.push_back(std::move(line));
    }
    for (const auto& symbol : result->symbols) {
        FamilySymbolLine line = symbol;
        for (Vec2& p : line.points) p = place(p);
        lines.push_back(std::move(line));
    }
    return lines;
}

void install() {
    MeshHooks& hooks = MeshServices::hooks();
    hooks.familyGroups = [](const BIMElement& element, const ComponentGeom& g, const ZorvaDocument& doc, double z0) {
        const FamilyDefinition* def = g.family ? documentFamily(doc, *g.family) : nullptr;
        return def ? FamilyEngine::meshGroups(*def, element, g, doc, z0) : GroupList{};
    };
    hooks.familyOpeningGroups = [](const BIMElement& element, const OpeningGeom& o, const WallFrame& f, double zBase,
                                   const ZorvaDocument& doc) {
        auto name = element.props.find("family");
        const FamilyDefinition* def = name == element.props.end() ? nullptr : documentFamily(doc, name->second);
        return def ? FamilyEngine::openingGroups(*def, element, o, f, zBase, doc) : GroupList{};
    };
    hooks.profileOutline = [](std::string_view name, double width, double height, const ZorvaDocument& doc) {
        return ProfileLibrary::outline(name, width, height, &doc);
    };
    BIMUpdaters::chain().familyInstances.update = [](ZorvaDocument& doc) { return updateAll(doc); };
}

}  // namespace FamilyInstances
}  // namespace zorva
