// Aids of plan views that show what the plan itself leaves out: another level
// drawn faintly beneath it (UNDERLAY), the hidden-objects store drawn in
// magenta on top (REVEALHIDDEN), and the edits that move elements into the
// store by kind and bring stored objects back.

#include "engine/BIM/BIMContext.h"
#include "engine/Math/SignedDigits.h"
#include "engine/Math/TextCase.h"
#include "engine/Model/Document.h"
#include "engine/Model/HiddenObjects.h"
#include "engine/Render/DrawListBuilder.h"
#include "engine/Render/PlanRepresentation.h"
#include "engine/Render/ViewRange.h"

#include <algorithm>
#include <limits>

namespace zorva::ViewRange {

namespace {

bool underlayLayerPasses(const ZorvaDocument& doc, const std::string& name, const DrawOptions& options) {
    const auto layer = doc.layer(name);
    if (!layer) return true;
    return layer->visible && !layer->frozen && (layer->plot || !options.forPaper);
}

std::vector<DrawItem> revealed(std::vector<DrawItem> items) {
    for (auto& item : items) {
        if (auto* s = item.asStroke()) s->style.color = revealColor;
        else if (auto* f = item.asFill()) f->color = RGBA(revealColor.r, revealColor.g, revealColor.b, 0.25);
        else if (auto* t = item.asText()) t->color = revealColor;
    }
    return items;
}

// The word of an element's geometry kind; props take no part.
std::string_view kindWord(const BIMElement& e) {
    using Case = BIMGeometry::Case;
    switch (e.geometry.kind()) {
    case Case::wall: return "wall";
    case Case::slab: return "slab";
    case Case::column: return "column";
    case Case::beam: return "beam";
    case Case::opening:
        switch (std::get<OpeningGeom>(e.geometry.value).kind) {
        case OpeningKind::door: return "door";
        case OpeningKind::window: return "window";
        case OpeningKind::opening: return "opening";
        }
        return "opening";
    case Case::roof: return "roof";
    case Case::stair: return "stair";
    case Case::railing: return "railing";
    case Case::space: return "space";
    case Case::curtainWall: return "curtainWall";
    case Case::component: return "component";
    case Case::gridLine: return "grid";
    }
    return "component";
}

}  // namespace

std::optional<std::int64_t> underlay(const ZorvaDocument& doc, std::int64_t plan) {
    const auto text = doc.variable("UNDERLAY");
    if (!text || text->empty() || TextCase::lower(*text) == "none") return std::nullopt;
    std::optional<std::int64_t> id = TextScan::signedDigits(*text);
    if (!id)
        for (const auto& l : doc.levels)
            if (TextCase::equalIgnoringCase(l.name, *text)) {
                id = l.id;
                break;
            }
    if (!id || *id == plan) return std::nullopt;
    return id;
}

std::vector<DrawEntry> underlayEntries(const ZorvaDocument& doc, std::int64_t level, const BIMContext& ctx,
                                       const DrawOptions& options) {
    const auto u = underlay(doc, level);
    if (!u) return {};
    DrawOptions under = options;
    under.level = *u;
    under.showAnnotations = false;
    std::vector<DrawEntry> out;
    for (const BIMElement& e : doc.elements) {
        if (e.level != *u || !underlayLayerPasses(doc, e.layer, options)) continue;
        const auto kind = e.geometry.kind();
        if (kind == BIMGeometry::Case::gridLine || kind == BIMGeometry::Case::space) continue;
        auto items = beyond(PlanRepresentation::styled(e, PlanRepresentation::categoryItems(e, ctx, under), doc));
        if (!items.empty()) out.emplace_back(std::nullopt, std::move(items));
    }
    return out;
}

std::vector<DrawEntry> revealEntries(const ZorvaDocument& doc, const DrawOptions& options) {
    if (doc.variable("REVEALHIDDEN") != "1") return {};
    const auto store = HiddenObjects::load(doc);
    if (store.empty()) return {};
    // The hidden elements joined to the drawing again, so walls, their joins
    // and their openings draw as they were.
    ZorvaDocument working = doc;
    for (const auto& e : store.elements)
        if (!working.elementIndex(e.id)) working.elements.push_back(e);
    const auto ctx = PlanRepresentation::context(working);
    std::vector<DrawEntry> out;
    for (const auto& e : store.elements) {
        if (options.level && e.level != *options.level) continue;
        auto items = revealed(PlanRepresentation::styled(e, PlanRepresentation::categoryItems(e, *ctx, options), working));
        if (!items.empty()) out.emplace_back(std::nullopt, std::move(items));
    }
    for (const auto& e : store.entities) {
        auto items = revealed(DrawListBuilder::items(e, working, options));
        if (!items.empty()) out.emplace_back(std::nullopt, std::move(items));
    }
    return out;
}

std::int64_t hideCategory(const std::vector<std::string>& words, std::optional<std::int64_t> level, ZorvaDocument& doc) {
    std::set<std::int64_t> ids;
    for (const auto& e : doc.elements) {
        if (level && e.level != *level) continue;
        const auto word = kindWord(e);
        if (std::any_of(words.begin(), words.end(), [&](const std::string& w) { return TextCase::equalIgnoringCase(w, word); }))
            ids.insert(e.id);
    }
    return HiddenObjects::hide(std::move(ids), doc);
}

std::int64_t unhide(const std::optional<std::set<std::int64_t>>& ids, ZorvaDocument& doc) {
    auto store = HiddenObjects::load(doc);
    const auto used = doc.allIDs();
    const std::set<std::int64_t> inUse(used.begin(), used.end());
    auto selected = [&](std::int64_t id) { return !ids || ids->count(id) > 0; };
    std::int64_t count = 0;
    std::int64_t largest = std::numeric_limits<std::int64_t>::min();
    HiddenObjects kept;
    // Brought back when its id is free; kept in the store otherwise, so
    // nothing hidden is lost to an id taken meanwhile.
    auto bringBack = [&](const auto& object, auto& keptList, auto&& append) {
        if (!selected(object.id)) {
            keptList.push_back(object);
            return;
        }
        ++count;
        largest = std::max(largest, object.id);
        if (inUse.count(object.id)) {
            keptList.push_back(object);
            return;
        }
        doc.ensureLayer(object.layer);
        append(object);
    };
    for (const auto& e : store.entities) bringBack(e, kept.entities, [&](const Entity& x) { doc.entities.push_back(x); });
    for (const auto& e : store.elements) bringBack(e, kept.elements, [&](const BIMElement& x) { doc.elements.push_back(x); });
    kept.save(doc);
    if (count > 0 && largest >= doc.nextID && largest < std::numeric_limits<std::int64_t>::max()) doc.nextID = largest + 1;
    return count;
}

}  // namespace zorva::ViewRange
