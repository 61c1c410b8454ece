// PURGE, RENAME and AUDIT: removing unused definitions, renaming a named
// definition with its references, and checking and repairing the structure
// of a drawing.
//
// PURGE counts the references to each block once and then removes blocks
// pass by pass through a worklist: a pass takes the blocks whose count is
// zero (in name order), and removing them lowers the counts of the blocks
// they insert, which makes the next pass. A block that inserts itself, or
// two that insert each other, keep a count above zero and stay.

#include "engine/Commands/SettingsCommands.h"

#include "engine/Commands/Editor.h"
#include "engine/Commands/PromptHelpers.h"
#include "engine/Geometry/GeometryOps.h"
#include "engine/Math/TextCase.h"
#include "engine/Math/Utf8.h"
#include "engine/Model/Blocks.h"
#include "engine/Model/BuildingTypes.h"
#include "engine/Model/Document.h"
#include "engine/Model/Layouts.h"
#include "engine/Model/NamedViews.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <unordered_map>
#include <unordered_set>

namespace zorva::SettingsCommands {

namespace {

// ---- PURGE ----

// The block names one entity refers to: an insert's block and the base
// blocks its variants were derived from.
template <class F>
void forEachBlockReference(const Entity& e, F&& f) {
    const auto* insert = e.geometry.as<InsertGeom>();
    if (!insert) return;
    f(insert->block);
    if (e.props.empty()) return;
    for (const char* key : {"visBase", "dynBase"})
        if (auto it = e.props.find(key); it != e.props.end()) f(it->second);
}

void purgeBlocks(ZorvaDocument& doc, std::vector<std::string>& removed) {
    if (doc.blocks->empty()) return;
    std::unordered_map<std::string, std::int64_t> counts;
    for (const auto& [name, block] : *doc.blocks) counts[name] = 0;
    auto count = [&](const std::string& name) {
        if (auto it = counts.find(name); it != counts.end()) ++it->second;
    };
    for (const Entity& e : doc.entities) forEachBlockReference(e, count);
    for (const Layout& layout : doc.layouts)
        for (const Entity& e : layout.entities) forEachBlockReference(e, count);
    for (const auto& [name, block] : *doc.blocks)
        for (const Entity& e : block.entities) forEachBlockReference(e, count);
    for (const BIMElement& element : doc.elements)
        if (const auto* component = std::get_if<ComponentGeom>(&element.geometry.value); component && component->block)
            count(*component->block);

    std::vector<std::string> pass;
    for (const auto& [name, block] : *doc.blocks)
        if (counts[name] == 0) pass.push_back(name);
    while (!pass.empty()) {
        std::vector<std::string> next;
        auto& blocks = doc.blocks.mut();
        for (const std::string& name : pass) {
            auto it = blocks.find(name);
            for (const Entity& e : it->second.entities)
                forEachBlockReference(e, [&](const std::string& used) {
                    auto c = counts.find(used);
                    if (c == counts.end() || used == name || !blocks.contains(used)) return;
                    if (--c->second == 0) next.push_back(used);
                });
            blocks.erase(it);
            removed.push_back("Block \"" + name + "\"");
        }
        std::sort(next.begin(), next.end());
        next.erase(std::unique(next.begin(), next.end()), next.end());
        pass = std::move(next);
    }
}

// Removes the rows whose lower-cased name is not in `used`; `describe` names
// each removed row.
template <class Row, class Keep>
void purgeRows(Table<Row>& table, Keep&& keep, const char* kind, std::vector<std::string>& removed) {
    std::vector<std::string> selected;
    for (const Row& row : *table)
        if (!keep(row)) selected.push_back(row.name);
    if (selected.empty()) return;
    const std::set<std::string> names(selected.begin(), selected.end());
    std::erase_if(table.mut(), [&](const Row& row) { return names.contains(row.name); });
    for (const std::string& name : selected) removed.push_back(std::string(kind) + " \"" + name + "\"");
}

template <class F>
void forEachDrawnEntity(const ZorvaDocument& doc, bool withLayouts, F&& f) {
    for (const Entity& e : doc.entities) f(e);
    for (const auto& [name, block] : *doc.blocks)
        for (const Entity& e : block.entities) f(e);
    if (withLayouts)
        for (const Layout& layout : doc.layouts)
            for (const Entity& e : layout.entities) f(e);
}

// ---- RENAME ----

template <class Row>
Row* firstNamed(Table<Row>& table, const std::string& name) {
    for (Row& row : table.mut())
        if (TextCase::equalIgnoringCase(row.name, name)) return &row;
    return nullptr;
}

template <class Row>
bool hasNamed(const Table<Row>& table, const std::string& name) {
    return std::any_of(table->begin(), table->end(),
                       [&](const Row& row) { return TextCase::equalIgnoringCase(row.name, name); });
}

// Renames in `doc`; the refusal text on failure.
std::optional<std::string> renameIn(ZorvaDocument& doc, const std::string& kind, const std::string& from,
                                    const std::string& to) {
    const std::string shownFrom = Utf8::clipped(from);
    const std::string shownTo = Utf8::clipped(to);
    if (kind == "Block") {
        if (!doc.blocks->contains(from)) return "Block " + shownFrom + " not found.";
        if (doc.blocks->contains(to)) return "Block " + shownTo + " already exists.";
        auto& blocks = doc.blocks.mut();
        auto node = blocks.extract(from);
        node.key() = to;
        node.mapped().name = to;
        blocks.insert(std::move(node));
        auto retarget = [&](Entity& e) {
            if (auto* insert = e.geometry.mut<InsertGeom>(); insert && insert->block == from) insert->block = to;
        };
        for (std::size_t i = 0; i < doc.entities.size(); ++i)
            if (const auto* insert = doc.entities[i].geometry.as<InsertGeom>(); insert && insert->block == from)
                retarget(doc.entities.mut(i));
        for (auto& [name, block] : blocks)
            for (Entity& e : block.entities) retarget(e);
        for (Layout& layout : doc.layouts.mut())
            for (Entity& e : layout.entities) retarget(e);
        return std::nullopt;
    }
    if (kind == "Layer") {
        if (!doc.layer(from)) return "Layer " + shownFrom + " not found.";
        if (doc.layer(to)) return "Layer " + shownTo + " already exists.";
        if (from == "0") return std::string("Layer 0 cannot be renamed.");
        renameLayer(doc, from, to);
        return std::nullopt;
    }
    std::string stored;
    auto renameRow = [&](auto& table, const char* what) -> std::optional<std::string> {
        auto* row = firstNamed(table, from);
        if (!row) return std::string(what) + " " + shownFrom + " not found.";
        stored = row->name;
        row->name = to;
        return std::nullopt;
    };
    if (kind == "LType") {
        if (auto refusal = renameRow(doc.linetypes, "Linetype")) return refusal;
        for (Layer& layer : doc.layers.mut())
            if (layer.linetype == stored) layer.linetype = to;
        for (std::size_t i = 0; i < doc.entities.size(); ++i)
            if (doc.entities[i].linetype == stored) doc.entities.mut(i).linetype = to;
        return std::nullopt;
    }
    if (kind == "Style") {
        if (auto refusal = renameRow(doc.textStyles, "Text style")) return refusal;
        for (std::size_t i = 0; i < doc.entities.size(); ++i)
            if (const auto* text = doc.entities[i].geometry.as<TextGeom>(); text && text->style == stored)
                doc.entities.mut(i).geometry.mut<TextGeom>()->style = to;
        if (doc.variable("TEXTSTYLE") == stored) doc.setVariable("TEXTSTYLE", to);
        return std::nullopt;
    }
    if (kind == "Dimstyle") {
        if (auto refusal = renameRow(doc.dimStyles, "Dimension style")) return refusal;
        for (std::size_t i = 0; i < doc.entities.size(); ++i)
            if (const auto* dim = doc.entities[i].geometry.as<DimensionGeom>(); dim && dim->style == stored)
                doc.entities.mut(i).geometry.mut<DimensionGeom>()->style = to;
        if (doc.currentDimStyle == stored) doc.currentDimStyle = to;
        return std::nullopt;
    }
    if (kind == "LEVel") return renameRow(doc.levels, "Level");
    if (kind == "View") return renameRow(doc.namedViews, "View");
    if (kind == "WallType") {
        if (auto refusal = renameRow(doc.wallTypes, "Wall type")) return refusal;
        for (std::size_t i = 0; i < doc.elements.size(); ++i)
            if (const auto* wall = std::get_if<WallGeom>(&doc.elements[i].geometry.value);
                wall && wall->wallType == stored)
                std::get<WallGeom>(doc.elements.mut(i).geometry.value).wallType = to;
        return std::nullopt;
    }
    return std::nullopt;
}

// ---- AUDIT ----

bool hasInvalidBounds(const BBox2& box) {
    if (box.max.x < box.min.x || box.max.y < box.min.y) return false;
    return !std::isfinite(box.min.x) || !std::isfinite(box.min.y) || !std::isfinite(box.max.x) ||
           !std::isfinite(box.max.y);
}

}  // namespace

std::vector<std::string> purge(ZorvaDocument& doc, const std::set<std::string>& kinds) {
    std::vector<std::string> removed;
    if (kinds.contains("Blocks")) purgeBlocks(doc, removed);
    if (kinds.contains("Layers")) {
        const std::set<std::string> used = usedLayers(doc);
        const std::string current = TextCase::lower(doc.currentLayer);
        purgeRows(
            doc.layers,
            [&](const Layer& layer) {
                const std::string lower = TextCase::lower(layer.name);
                return used.contains(lower) || lower == "0" || lower == "defpoints" || lower == current ||
                       layer.name == doc.currentLayer;
            },
            "Layer", removed);
    }
    if (kinds.contains("LTypes")) {
        std::unordered_set<std::string> used{"continuous"};
        for (const Layer& layer : doc.layers) used.insert(TextCase::lower(layer.linetype));
        forEachDrawnEntity(doc, false, [&](const Entity& e) {
            if (e.linetype) used.insert(TextCase::lower(*e.linetype));
        });
        if (auto celtype = doc.variable("CELTYPE")) used.insert(TextCase::lower(*celtype));
        purgeRows(
            doc.linetypes, [&](const Linetype& l) { return used.contains(TextCase::lower(l.name)); }, "Linetype",
            removed);
    }
    if (kinds.contains("Styles")) {
        std::unordered_set<std::string> used{"standard", TextCase::lower(doc.variable("TEXTSTYLE").value_or("Standard"))};
        forEachDrawnEntity(doc, true, [&](const Entity& e) {
            if (const auto* text = e.geometry.as<TextGeom>()) used.insert(TextCase::lower(text->style));
        });
        purgeRows(
            doc.textStyles, [&](const TextStyle& t) { return used.contains(TextCase::lower(t.name)); }, "Text style",
            removed);
    }
    if (kinds.contains("Dimstyles")) {
        std::unordered_set<std::string> used{"Standard", doc.currentDimStyle};
        forEachDrawnEntity(doc, true, [&](const Entity& e) {
            if (const auto* dim = e.geometry.as<DimensionGeom>()) used.insert(dim->style);
        });
        purgeRows(
            doc.dimStyles, [&](const DimStyle& d) { return used.contains(d.name); }, "Dimension style", removed);
    }
    return removed;
}

std::vector<std::string> audit(ZorvaDocument& doc, bool fix) {
    std::vector<std::string> errors;

    // 1. Duplicate ids, entities first, with one set of ids for both lists.
    std::int64_t maxID = 0;
    for (const Entity& e : doc.entities) maxID = std::max(maxID, e.id);
    for (const BIMElement& e : doc.elements) maxID = std::max(maxID, e.id);
    std::int64_t counter = std::max(doc.nextID, maxID + 1);
    std::unordered_set<std::int64_t> seen;
    seen.reserve(doc.entities.size() + doc.elements.size());
    for (std::size_t i = 0; i < doc.entities.size(); ++i) {
        std::int64_t id = doc.entities[i].id;
        if (!seen.insert(id).second) {
            errors.push_back("Duplicate ID #" + std::to_string(id) + " (entity)");
            if (fix) {
                id = counter++;
                doc.entities.mut(i).id = id;
                seen.insert(id);
            }
        }
    }
    for (std::size_t i = 0; i < doc.elements.size(); ++i) {
        std::int64_t id = doc.elements[i].id;
        if (!seen.insert(id).second) {
            errors.push_back("Duplicate ID #" + std::to_string(id) + " (element)");
            if (fix) {
                id = counter++;
                doc.elements.mut(i).id = id;
                seen.insert(id);
            }
        }
    }

    // 2. The next-id counter.
    if (maxID >= doc.nextID)
        errors.push_back("Next ID counter too low (" + std::to_string(doc.nextID) + " \u2264 " + std::to_string(maxID) + ")");
    if (fix) {
        std::int64_t largest = 0;
        for (const Entity& e : doc.entities) largest = std::max(largest, e.id);
        for (const BIMElement& e : doc.elements) largest = std::max(largest, e.id);
        doc.nextID = std::max(counter, largest + 1);
    }

    // 3. Missing layers, sorted, each once; names seen once are remembered
    // lower-cased, so a big drawing asks the layer table once per name.
    {
        std::unordered_map<std::string, bool> known;
        std::set<std::string> missing;
        auto check = [&](const std::string& name) {
            auto [it, fresh] = known.try_emplace(name, true);
            if (fresh) it->second = doc.layer(name).has_value();
            if (!it->second) missing.insert(name);
        };
        for (const Entity& e : doc.entities) check(e.layer);
        for (const BIMElement& e : doc.elements) check(e.layer);
        for (const std::string& name : missing) {
            errors.push_back("Missing layer \"" + name + "\"");
            if (fix) doc.ensureLayer(name);
        }
    }

    // 4. Current layer.
    if (!doc.layer(doc.currentLayer)) {
        errors.push_back("Current layer missing");
        if (fix) {
            doc.ensureLayer("0");
            doc.currentLayer = "0";
        }
    }

    // 5.-7. Levels.
    if (doc.levels->empty()) {
        errors.push_back("No levels");
        if (fix) {
            Level ground;
            ground.id = 0;
            ground.name = "Ground Floor";
            ground.elevation = 0;
            ground.height = 3000;
            doc.levels.mut().push_back(ground);
        }
    }
    auto levelExists = [&](std::int64_t id) {
        return std::any_of(doc.levels->begin(), doc.levels->end(), [&](const Level& l) { return l.id == id; });
    };
    if (!doc.levels->empty() && !levelExists(doc.currentLevel)) {
        errors.push_back("Current level missing");
        if (fix) doc.currentLevel = doc.levels->front().id;
    }
    for (std::size_t i = 0; i < doc.elements.size(); ++i) {
        const BIMElement& e = doc.elements[i];
        if (levelExists(e.level)) continue;
        errors.push_back("Element #" + std::to_string(e.id) + " on missing level " + std::to_string(e.level));
        if (fix && !doc.levels->empty()) doc.elements.mut(i).level = doc.levels->front().id;
    }

    // 8. Openings and their host walls.
    std::set<std::int64_t> orphans;
    for (std::size_t i = 0; i < doc.elements.size(); ++i) {
        const auto* opening = std::get_if<OpeningGeom>(&doc.elements[i].geometry.value);
        if (!opening) continue;
        const std::int64_t id = doc.elements[i].id;
        const auto host = doc.element(opening->hostWall);
        const auto* wall = host ? std::get_if<WallGeom>(&host->geometry.value) : nullptr;
        if (!wall) {
            errors.push_back("Opening #" + std::to_string(id) + " has no host wall");
            orphans.insert(id);
            continue;
        }
        const double length = wall->start.distance(wall->end);
        const double half = opening->width / 2;
        const double low = std::min(length / 2, half);
        const double high = std::max(length / 2, length - half);
        if (opening->offset < low - 1e-6 || opening->offset > high + 1e-6) {
            errors.push_back("Opening #" + std::to_string(id) + " lies outside its wall");
            if (fix)
                std::get<OpeningGeom>(doc.elements.mut(i).geometry.value).offset =
                    std::clamp(opening->offset, low, high);
        }
        if (doc.elements[i].level != host->level) {
            errors.push_back("Opening #" + std::to_string(id) + " level differs from its host");
            if (fix) doc.elements.mut(i).level = host->level;
        }
    }
    if (fix && !orphans.empty()) {
        doc.elements.eraseIf([&](const BIMElement& e) { return orphans.contains(e.id); });
    }

    // 9.-10. Inserts of missing blocks, then entities with invalid bounds.
    std::set<std::int64_t> doomed;
    for (const Entity& e : doc.entities)
        if (const auto* insert = e.geometry.as<InsertGeom>(); insert && !doc.blocks->contains(insert->block)) {
            errors.push_back("Insert #" + std::to_string(e.id) + " references missing block \"" + insert->block + "\"");
            doomed.insert(e.id);
        }
    std::set<std::int64_t> invalid;
    for (const Entity& e : doc.entities) {
        if (fix && doomed.contains(e.id)) continue;
        if (hasInvalidBounds(GeometryOps::bounds(e.geometry, &doc))) {
            errors.push_back("Entity #" + std::to_string(e.id) + " has invalid coordinates");
            invalid.insert(e.id);
        }
    }
    if (fix && (!doomed.empty() || !invalid.empty())) {
        doc.entities.eraseIf([&](const Entity& e) { return doomed.contains(e.id) || invalid.contains(e.id); });
    }

    // 11. Dimension styles.
    if (doc.dimStyles->empty()) {
        errors.push_back("No dimension styles");
        if (fix) {
            DimStyle standard;
            standard.name = "Standard";
            standard.textHeight = 2.5;
            standard.arrowSize = 2.5;
            standard.arrow = ArrowKind::closedFilled;
            standard.extensionOffset = 1;
            standard.extensionExtend = 1.25;
            standard.textGap = 0.8;
            standard.decimals = 0;
            standard.linearScale = 1;
            standard.scale = 1;
            doc.dimStyles.mut().push_back(standard);
            doc.currentDimStyle = "Standard";
        }
    } else if (std::none_of(doc.dimStyles->begin(), doc.dimStyles->end(),
                            [&](const DimStyle& d) { return d.name == doc.currentDimStyle; })) {
        errors.push_back("Current dimension style missing");
        if (fix) doc.currentDimStyle = doc.dimStyles->front().name;
    }
    return errors;
}

Task<void> purgeCommand(Editor& ed) {
    std::string message = "Enter type of unused objects to purge";
    std::vector<std::string> keywords{"Blocks", "Layers", "LTypes", "Styles", "Dimstyles", "All"};
    const std::optional<std::string> answer = co_await ed.getKeyword(message, keywords, std::string("All"));
    const std::string kind = answer.value_or("All");
    std::set<std::string> kinds{kind};
    if (kind == "All") kinds = {"Blocks", "Layers", "LTypes", "Styles", "Dimstyles"};
    ZorvaDocument doc = ed.doc();
    const std::vector<std::string> removed = purge(doc, kinds);
    ed.setDoc(std::move(doc));
    for (const std::string& line : removed) ed.print("Deleting " + line + ".");
    if (removed.empty())
        ed.print("No unreferenced objects found.");
    else
        ed.print(std::to_string(removed.size()) + " item(s) purged.");
}

Task<void> renameCommand(Editor& ed) {
    std::string kindMessage = "Enter object type to rename";
    std::vector<std::string> keywords{"Block", "Layer", "LType", "Style", "Dimstyle", "LEVel", "View", "WallType"};
    const std::optional<std::string> answer = co_await ed.getKeyword(kindMessage, keywords, std::string("Layer"));
    const std::string kind = answer.value_or("Layer");
    std::string oldMessage = "Enter old name";
    const std::optional<std::string> from = co_await PromptHelpers::getWord(ed, oldMessage, std::nullopt, {});
    if (!from || from->empty()) co_return;
    std::string newMessage = "Enter new name";
    const std::optional<std::string> to = co_await PromptHelpers::getWord(ed, newMessage, std::nullopt, {});
    if (!to || to->empty()) co_return;
    ZorvaDocument doc = ed.doc();
    if (auto refusal = renameIn(doc, kind, *from, *to)) throw CommandError::invalid(*refusal);
    ed.setDoc(std::move(doc));
    ed.print(kind + " \"" + Utf8::clipped(*from) + "\" renamed to \"" + Utf8::clipped(*to) + "\".");
}

Task<void> auditCommand(Editor& ed) {
    std::string message = "Fix any errors detected?";
    std::vector<std::string> keywords{"Yes", "No"};
    const std::optional<std::string> answer = co_await ed.getKeyword(message, keywords, std::string("Yes"));
    const bool fix = answer.value_or("Yes") == "Yes";
    ZorvaDocument doc = ed.doc();
    const std::vector<std::string> errors = audit(doc, fix);
    if (fix) ed.setDoc(std::move(doc));
    for (const std::string& error : errors) ed.print("  " + error);
    ed.print("Total errors found " + std::to_string(errors.size()) + ", fixed " +
             std::to_string(fix ? errors.size() : 0));
}

}  // namespace zorva::SettingsCommands
