#include "engine/Commands/PickHelpers.h"

#include "engine/Commands/ObjectSelection.h"
#include "engine/Drafting/ElementOutlines.h"
#include "engine/Geometry/CommandGeometry.h"
#include "engine/Geometry/GeometryOps.h"

#include <cmath>

namespace zorva::PickHelpers {

namespace {

using Kind = InputRequest::Kind;
using Case = CommandInput::Case;

constexpr int kPickAttempts = 100;

bool accepts(const Filter& filter, std::int64_t id) { return !filter || filter(id); }

// A layer missing from the table does not block picking.
bool pickableLayer(const ZorvaDocument& doc, const std::string& layer) { return doc.isEditable(layer); }

bool pickableId(const ZorvaDocument& doc, std::int64_t id, const Filter& filter) {
    if (auto i = doc.entityIndex(id)) return pickableLayer(doc, doc.entities[*i].layer) && accepts(filter, id);
    if (auto i = doc.elementIndex(id)) return pickableLayer(doc, doc.elements[*i].layer) && accepts(filter, id);
    return false;
}

}  // namespace

const std::string* PickAnswer::keywordText() const {
    const auto* k = std::get_if<Keyword>(&value);
    return k ? &k->text : nullptr;
}

std::optional<std::int64_t> pickFiltered(const ZorvaDocument& doc, Vec2 at, const Filter& filter, double tolerance) {
    std::optional<std::int64_t> best;
    double bestDistance = kInfinity;
    const auto consider = [&](std::int64_t id, double d) {
        if (!(d <= tolerance) || !std::isfinite(d)) return;
        if (!best || d < bestDistance) {
            best = id;
            bestDistance = d;
        }
    };
    for (const Entity& e : doc.entities) {
        if (!pickableLayer(doc, e.layer) || !accepts(filter, e.id)) continue;
        consider(e.id, GeometryOps::distance(at, e.geometry, &doc));
    }
    for (const BIMElement& el : doc.elements) {
        if (!pickableLayer(doc, el.layer) || el.level != doc.currentLevel || !accepts(filter, el.id)) continue;
        double d = CommandHelpers::elementDistance(at, el, doc);
        // A door or window lies inside its wall; it gets half the pick
        // radius as a head start so that a click near it finds it.
        if (el.geometry.kind() == BIMGeometry::Case::opening) d = std::max(0.0, d - tolerance / 2);
        consider(el.id, d);
    }
    return best;
}

std::optional<std::int64_t> pickFiltered(const Editor& editor, Vec2 at, const Filter& filter,
                                         std::optional<double> tolerance) {
    return pickFiltered(editor.doc(), at, filter, tolerance.value_or(editor.pickTolerance));
}

Task<PickAnswer> pickObject(Editor& editor, std::string prompt, std::vector<std::string> keywords, Filter filter) {
    std::set<Kind> kinds{Kind::entity, Kind::point};
    if (!keywords.empty()) kinds.insert(Kind::keyword);
    for (int attempt = 1; attempt <= kPickAttempts; ++attempt) {
        InputRequest request;
        request.message = prompt;
        request.kinds = kinds;
        request.keywords = keywords;
        request.allowEmpty = true;
        const CommandInput answer = co_await editor.ask(std::move(request));
        if (const Vec2* p = answer.asPoint()) {
            if (auto id = pickFiltered(editor, *p, filter, std::nullopt)) co_return PickAnswer::picked({*id, *p});
            editor.print("No suitable object found.");
        } else if (const auto* ids = answer.asSelection()) {
            const ZorvaDocument& doc = editor.doc();
            bool found = false;
            Pick pick;
            for (std::int64_t id : *ids)
                if (pickableId(doc, id, filter)) {
                    pick = {id, representativePoint(doc, id)};
                    found = true;
                    break;
                }
            if (found) co_return PickAnswer::picked(pick);
            editor.print("Object is not suitable or is on a locked layer.");
        } else if (const std::string* k = answer.asKeyword()) {
            co_return PickAnswer::keyword(*k);
        } else if (answer.is(Case::cancel)) {
            throw CommandError::cancelled();
        } else {
            co_return PickAnswer::none();
        }
    }
    co_return PickAnswer::none();
}

Task<std::vector<std::int64_t>> getEntitySelection(Editor& editor, std::string prompt) {
    Task<std::vector<std::int64_t>> selecting = ObjectSelection::getSelection(editor, std::move(prompt), nullptr);
    const std::vector<std::int64_t> ids = co_await std::move(selecting);
    std::vector<std::int64_t> kept;
    for (std::int64_t id : ids)
        if (editor.doc().entityIndex(id)) kept.push_back(id);
    if (kept.size() < ids.size()) editor.print(std::to_string(ids.size() - kept.size()) + " building element(s) ignored.");
    co_return kept;
}

Vec2 representativePoint(const ZorvaDocument& doc, std::int64_t id) {
    if (auto i = doc.entityIndex(id)) {
        const auto runs = GeometryOps::tessellate(doc.entities[*i].geometry, &doc, 0);
        for (const auto& run : runs)
            if (run.size() > 1) return CommandHelpers::pointAlong(run, 0.5).point;
        if (!runs.empty() && !runs.front().empty()) return runs.front().front();
        return {};
    }
    if (auto i = doc.elementIndex(id)) {
        const BIMElement& el = doc.elements[*i];
        const auto outline = CommandHelpers::footprint(el, doc);
        if (outline.size() < 2) return {};
        if (auto mid = CommandHelpers::axisMidpoint(el, doc)) return *mid;
        return GeometryOps::centroid(outline);
    }
    return {};
}

}  // namespace zorva::PickHelpers
