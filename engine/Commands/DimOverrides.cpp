// Per-dimension style overrides and their derived styles.

#include "engine/Commands/DimOverrides.h"

#include "engine/Commands/SysVarCatalog.h"
#include "engine/Math/Fnv1a.h"
#include "engine/Math/TextScan.h"
#include "engine/Math/TextValues.h"
#include "engine/Model/Document.h"
#include "engine/Model/Entity.h"

#include <cstdio>
#include <set>

namespace zorva::DimOverrides {

namespace {

std::string overrideHashName(std::string_view baseName, const std::string& overridesText) {
    const std::string key = std::string(baseName) + "|" + overridesText;
    char hex[16];
    std::snprintf(hex, sizeof hex, "%X", unsigned(fnv1a32(key) % 16777215U));
    return std::string(baseName) + std::string(marker) + hex;
}

const DimStyle* overrideStyleNamed(const ZorvaDocument& doc, std::string_view name) {
    for (const DimStyle& s : *doc.dimStyles)
        if (s.name == name) return &s;
    return nullptr;
}

void putOverrideStyle(ZorvaDocument& doc, const DimStyle& style) {
    auto& rows = doc.dimStyles.mut();
    for (DimStyle& s : rows)
        if (s.name == style.name) {
            s = style;
            return;
        }
    rows.push_back(style);
}

std::optional<std::string> entityProp(const Entity& e, std::string_view key) {
    const auto it = e.props.find(std::string(key));
    if (it == e.props.end()) return std::nullopt;
    return it->second;
}

// The derivation a dimension stands for: its base style and override text.
std::string derivationKey(const std::string& base, const std::string& overridesText) {
    return base + '\n' + overridesText;
}

// The plain derived name, or that name with the first free "-N" suffix when
// another derivation already holds it in `claimed`.
std::string claimOverrideName(std::string plain, const std::string& key, std::map<std::string, std::string>& claimed) {
    for (int n = 1;; ++n) {
        const std::string name = n == 1 ? plain : plain + "-" + std::to_string(n);
        const auto [it, inserted] = claimed.try_emplace(name, key);
        if (inserted || it->second == key) return name;
    }
}

// Names the document's other overridden dimensions hold, with their derivations.
std::map<std::string, std::string> claimedOverrideNames(const ZorvaDocument& doc, std::int64_t except) {
    std::map<std::string, std::string> claimed;
    for (const Entity& e : doc.entities) {
        if (e.id == except) continue;
        const auto* d = e.geometry.as<DimensionGeom>();
        const auto base = entityProp(e, baseProp), over = entityProp(e, prop);
        if (d && base && over && isOverrideStyle(d->style)) claimed.try_emplace(d->style, derivationKey(*base, *over));
    }
    return claimed;
}

}  // namespace

Map parse(const std::optional<std::string>& text) {
    Map out;
    if (!text) return out;
    for (std::string_view piece : splitText(*text, ';', false)) {
        const auto eq = piece.find('=');
        if (eq == std::string_view::npos) continue;
        const std::string_view name = trimBlanks(piece.substr(0, eq)), value = trimBlanks(piece.substr(eq + 1));
        if (name.empty() || value.empty()) continue;
        out[TextValues::upper(name)] = std::string(value);
    }
    return out;
}

std::string text(const Map& overrides) {
    std::string out;
    for (const auto& [name, value] : overrides) {
        if (!out.empty()) out += ";";
        out += name + "=" + value;
    }
    return out;
}

bool isOverrideStyle(std::string_view name) { return name.find(marker) != std::string_view::npos; }

DimStyle derived(const DimStyle& base, const Map& overrides) {
    DimStyle style = base;
    for (const auto& [name, value] : overrides) SysVarCatalog::dimSet(name, value, style);
    style.name = overrideHashName(base.name, text(overrides));
    return style;
}

std::optional<std::string> validate(std::string_view name, std::string_view value) {
    const std::string key = TextValues::upper(name);
    const auto& names = SysVarCatalog::dimStyleVars();
    if (!names.count(key)) {
        std::string list;
        for (const std::string& n : names) list += (list.empty() ? "" : ", ") + n;
        return key + " cannot be overridden (use one of " + list + ").";
    }
    if (key == "DIMPOST" || key == "DIMBLK") {
        DimStyle scratch;
        if (!SysVarCatalog::dimSet(key, value, scratch)) return "Invalid value for " + key + ".";
        return std::nullopt;
    }
    const SysVarCatalog::Info* info = SysVarCatalog::info(key);
    if (!info) return std::nullopt;
    return SysVarCatalog::validate(*info, value).message;
}

void apply(const Map& overrides, Entity& entity, ZorvaDocument& doc, bool merge) {
    auto* dim = entity.geometry.mut<DimensionGeom>();
    if (!dim) return;
    const std::string base = entityProp(entity, baseProp).value_or(dim->style);
    Map map = merge ? parse(entityProp(entity, prop)) : Map{};
    for (const auto& [name, value] : overrides) map[TextValues::upper(name)] = value;
    if (!map.empty() && (!overrides.empty() || merge)) {
        const std::string overridesText = text(map);
        entity.props[std::string(prop)] = overridesText;
        entity.props[std::string(baseProp)] = base;
        DimStyle style = derived(doc.dimStyle(base), map);
        auto claimed = claimedOverrideNames(doc, entity.id);
        style.name = claimOverrideName(style.name, derivationKey(base, overridesText), claimed);
        putOverrideStyle(doc, style);
        dim->style = style.name;
    } else {
        entity.props.erase(std::string(prop));
        entity.props.erase(std::string(baseProp));
        dim->style = base;
    }
}

void clear(Entity& entity) {
    auto* dim = entity.geometry.mut<DimensionGeom>();
    const auto base = entityProp(entity, baseProp);
    if (dim && base) {
        dim->style = *base;
        entity.props.erase(std::string(baseProp));
    }
    entity.props.erase(std::string(prop));
}

bool updateAll(ZorvaDocument& doc) {
    bool anyStyle = false;
    for (const DimStyle& s : *doc.dimStyles) anyStyle = anyStyle || isOverrideStyle(s.name);
    bool anyProp = false;
    for (const Entity& e : doc.entities) anyProp = anyProp || e.props.count(std::string(prop));
    if (!anyStyle && !anyProp) return false;

    bool changed = false;
    std::set<std::string> used;
    std::map<std::string, std::string> claimed;
    for (std::size_t i = 0; i < doc.entities.size(); ++i) {
        const Entity& e = doc.entities[i];
        const auto* dim = e.geometry.as<DimensionGeom>();
        const auto over = entityProp(e, prop), base = entityProp(e, baseProp);
        if (!dim || !over || !base) continue;
        const DimStyle* baseStyle = overrideStyleNamed(doc, *base);
        DimStyle style = derived(baseStyle ? *baseStyle : doc.dimStyle(), parse(over));
        // The name hashes the stored base name even when the base fell back.
        style.name = claimOverrideName(overrideHashName(*base, text(parse(over))), derivationKey(*base, text(parse(over))), claimed);
        const DimStyle* existing = overrideStyleNamed(doc, style.name);
        if (!existing || !(*existing == style)) {
            putOverrideStyle(doc, style);
            changed = true;
        }
        if (dim->style != style.name) {
            Entity moved = doc.entities[i];
            moved.geometry.mut<DimensionGeom>()->style = style.name;
            doc.entities.set(i, std::move(moved));
            changed = true;
        }
        used.insert(style.name);
    }
    const std::string current = doc.dimStyle().name;
    std::vector<DimStyle> kept;
    for (const DimStyle& s : *doc.dimStyles)
        if (!isOverrideStyle(s.name) || used.count(s.name) || s.name == current) kept.push_back(s);
    if (kept.size() != doc.dimStyles->size()) {
        doc.dimStyles.mut() = std::move(kept);
        changed = true;
    }
    return changed;
}

}  // namespace zorva::DimOverrides
