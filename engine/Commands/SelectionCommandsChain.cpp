// SELECTCHAIN, SELECTINTERSECTING and SELSET: selections grown from one
// picked curve (its contour, or what crosses it) and named sets of ids kept
// in the drawing ("SELSET:<NAME>", ids ascending, joined by ",").
//
// The chain search joins curves only at their ends: a point taken from the
// stack is compared with every curve not yet reached, and a curve whose
// start or end lies within the tolerance is reached and pushes its other
// end. Every branch is followed, so three curves meeting at one corner all
// belong to the chain; a curve ending on the middle of another does not.

#include "engine/Commands/SelectionCommands.h"

#include "engine/Commands/Editor.h"
#include "engine/Commands/ObjectSelection.h"
#include "engine/Commands/PickHelpers.h"
#include "engine/Commands/PromptHelpers.h"
#include "engine/Drafting/CommandLineSupport.h"
#include "engine/Geometry/CurveMath.h"
#include "engine/Geometry/GeometryOps.h"
#include "engine/Geometry/Intersections.h"
#include "engine/Math/TextCase.h"
#include "engine/Model/Document.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <set>
#include <unordered_set>

namespace zorva {

namespace SelectionTools {

std::optional<std::pair<Vec2, Vec2>> endPoints(const Geometry& geometry) {
    using K = Geometry::Kind;
    switch (geometry.kind()) {
    case K::line: {
        const auto& l = *geometry.as<LineGeom>();
        return std::pair{l.a, l.b};
    }
    case K::arc: {
        const auto& a = *geometry.as<ArcGeom>();
        return std::pair{a.startPoint(), a.endPoint()};
    }
    case K::ellipse: {
        const auto& e = *geometry.as<EllipseGeom>();
        if (e.isFull()) return std::nullopt;
        return std::pair{e.point(e.start), e.point(e.end)};
    }
    case K::polyline: {
        const auto& p = *geometry.as<PolylineGeom>();
        if (p.closed || p.vertices.size() < 2) return std::nullopt;
        return std::pair{p.vertices.front().p, p.vertices.back().p};
    }
    case K::spline: {
        const auto& s = *geometry.as<SplineGeom>();
        if (s.closed) return std::nullopt;
        const std::vector<Vec2> samples = GeometryOps::splinePoints(s, 16);
        if (samples.empty()) return std::nullopt;
        return std::pair{samples.front(), samples.back()};
    }
    default: return std::nullopt;
    }
}

std::vector<std::int64_t> chain(std::int64_t from, const ZorvaDocument& doc, double tolerance) {
    const auto startIndex = doc.entityIndex(from);
    if (!startIndex) return {};
    const auto startEnds = endPoints(doc.entities[*startIndex].geometry);
    if (!startEnds) return {from};

    struct Segment {
        std::int64_t id;
        Vec2 start;
        Vec2 end;
    };
    std::vector<Segment> segments;
    for (const Entity& e : doc.entities)
        if (auto ends = endPoints(e.geometry)) segments.push_back({e.id, ends->first, ends->second});

    std::unordered_set<std::int64_t> visited{from};
    std::vector<Vec2> open{startEnds->first, startEnds->second};
    while (!open.empty()) {
        const Vec2 p = open.back();
        open.pop_back();
        for (const Segment& s : segments) {
            if (visited.count(s.id)) continue;
            if ((s.start - p).length() <= tolerance) {
                visited.insert(s.id);
                open.push_back(s.end);
            } else if ((s.end - p).length() <= tolerance) {
                visited.insert(s.id);
                open.push_back(s.start);
            }
        }
    }

    std::vector<std::int64_t> ids;
    for (const Entity& e : doc.entities)
        if (visited.count(e.id)) ids.push_back(e.id);
    return ids;
}

double chainTolerance(const ZorvaDocument& doc) {
    constexpr double fallback = 1e-6;  // drawing units
    const auto stored = doc.variable("CHAINTOL");
    if (!stored) return fallback;
    double value = 0;
    const char* first = stored->data();
    const char* last = first + stored->size();
    while (first < last && (*first == ' ' || *first == '\t')) ++first;
    while (last > first && (last[-1] == ' ' || last[-1] == '\t')) --last;
    if (first < last && *first == '+') ++first;
    const auto [end, ec] = std::from_chars(first, last, value);
    // An infinite tolerance would join every open curve of the drawing.
    if (ec != std::errc() || end != last || first == last || !std::isfinite(value)) return fallback;
    return std::max(value, 1e-9);
}

}  // namespace SelectionTools

namespace SelectionCommands {

namespace {

constexpr std::string_view kSetPrefix = "SELSET:";

std::function<bool(std::int64_t)> entitiesOnly(const Editor& ed) {
    return [&ed](std::int64_t id) { return ed.doc().entityIndex(id).has_value(); };
}

// Whether some curve of `a` meets some curve of `b` (ends included).
bool curvesMeet(const std::vector<CurvePath>& a, const std::vector<CurvePath>& b) {
    std::vector<Vec2> points;
    for (const CurvePath& pa : a)
        for (const CurvePath& pb : b)
            for (const PathHit& hit : CurveMath::intersect(pa, pb, false, false)) points.push_back(hit.p);
    return !CurveMath::dedupe(points, 1e-7).empty();
}

Task<std::optional<std::string>> askSetName(Editor& ed) {
    Task<std::optional<std::string>> asking = PromptHelpers::getWord(ed, "Enter selection set name", std::nullopt, {});
    co_return co_await std::move(asking);
}

void listSets(Editor& ed) {
    const ZorvaDocument& doc = ed.doc();
    bool any = false;
    for (const auto& [key, text] : *doc.variables) {
        if (!key.starts_with(kSetPrefix)) continue;
        any = true;
        std::set<std::int64_t> alive;
        for (std::int64_t id : SelectionTools::ids(text))
            if (doc.contains(id)) alive.insert(id);
        ed.print("  " + key.substr(kSetPrefix.size()) + ": " + std::to_string(alive.size()) + " object(s)");
    }
    if (!any) ed.print("No named selection sets.");
}

Task<void> saveSet(Editor& ed) {
    Task<std::optional<std::string>> naming = askSetName(ed);
    const std::optional<std::string> typed = co_await std::move(naming);
    const std::string name = typed ? TextCase::upper(*typed) : std::string();
    if (!typed || !UserAliases::isValidName(name)) throw CommandError::invalid("Invalid name.");

    Task<std::vector<std::int64_t>> selecting = ObjectSelection::getSelection(ed, "Select objects", nullptr);
    const std::vector<std::int64_t> chosen = co_await std::move(selecting);
    if (chosen.empty()) co_return;

    const std::set<std::int64_t> ascending(chosen.begin(), chosen.end());
    std::string text;
    for (std::int64_t id : ascending) {
        if (!text.empty()) text += ',';
        text += std::to_string(id);
    }
    const std::string key = std::string(kSetPrefix) + name;
    ed.editDoc([&](ZorvaDocument& d) { d.setVariable(key, text); });
    ed.print("Selection set " + name + " saved with " + std::to_string(ascending.size()) + " object(s).");
}

Task<void> restoreSet(Editor& ed) {
    Task<std::optional<std::string>> naming = askSetName(ed);
    const std::optional<std::string> name = co_await std::move(naming);
    if (!name) throw CommandError::invalid("Selection set not found.");
    const ZorvaDocument& doc = ed.doc();
    const std::optional<std::string> stored = doc.variable(std::string(kSetPrefix) + *name);
    if (!stored) throw CommandError::invalid("Selection set not found.");
    // Ids of objects erased since the set was saved are passed over.
    std::set<std::int64_t> kept;
    for (std::int64_t id : SelectionTools::ids(*stored))
        if (onEditableLayer(doc, id)) kept.insert(id);
    const std::size_t count = kept.size();
    ed.setSelection(kept);
    ed.previousSelection = std::move(kept);
    ed.print(std::to_string(count) + " object(s) selected.");
}

Task<void> deleteSet(Editor& ed) {
    Task<std::optional<std::string>> naming = askSetName(ed);
    const std::optional<std::string> name = co_await std::move(naming);
    if (!name) co_return;
    const std::string key = std::string(kSetPrefix) + TextCase::upper(*name);
    if (!ed.doc().variables->count(key)) throw CommandError::invalid("Selection set not found.");
    ed.editDoc([&](ZorvaDocument& d) { d.variables.mut().erase(key); });
}

}  // namespace

Task<void> chainCommand(Editor& ed) {
    Task<PickHelpers::PickAnswer> picking =
        PickHelpers::pickObject(ed, "Select a curve of the contour", {}, entitiesOnly(ed));
    const PickHelpers::PickAnswer answer = co_await std::move(picking);
    const PickHelpers::Pick* pick = answer.pick();
    if (!pick) co_return;

    const ZorvaDocument& doc = ed.doc();
    std::vector<std::int64_t> kept;
    for (std::int64_t id : SelectionTools::chain(pick->id, doc, SelectionTools::chainTolerance(doc)))
        if (onEditableLayer(doc, id)) kept.push_back(id);
    ed.setSelection(std::set<std::int64_t>(kept.begin(), kept.end()));
    ed.print(std::to_string(kept.size()) + " object(s) in the contour.");
}

Task<void> intersectingCommand(Editor& ed) {
    Task<PickHelpers::PickAnswer> picking = PickHelpers::pickObject(ed, "Select object", {}, entitiesOnly(ed));
    const PickHelpers::PickAnswer answer = co_await std::move(picking);
    const PickHelpers::Pick* pick = answer.pick();
    if (!pick) co_return;

    const ZorvaDocument& doc = ed.doc();
    const auto pickedIndex = doc.entityIndex(pick->id);
    if (!pickedIndex) co_return;
    const Geometry& picked = doc.entities[*pickedIndex].geometry;
    const BBox2 reference = GeometryOps::bounds(picked, &doc).expanded(1e-6);
    const std::vector<CurvePath> pickedPaths = CurvePath::all(picked, &doc, 0);

    std::vector<std::int64_t> result{pick->id};
    for (const Entity& e : doc.entities) {
        if (e.id == pick->id || !doc.isEditable(e.layer)) continue;
        const BBox2 box = GeometryOps::bounds(e.geometry, &doc);
        // Boxes that only touch still overlap.
        if (box.max.x < reference.min.x || box.min.x > reference.max.x || box.max.y < reference.min.y ||
            box.min.y > reference.max.y)
            continue;
        if (curvesMeet(pickedPaths, CurvePath::all(e.geometry, &doc, 0))) result.push_back(e.id);
    }
    ed.setSelection(std::set<std::int64_t>(result.begin(), result.end()));
    ed.print(std::to_string(result.size() - 1) + " intersecting object(s) selected.");
}

Task<void> selsetCommand(Editor& ed) {
    Task<std::optional<std::string>> asking =
        ed.getKeyword("Enter an option", {"Save", "Restore", "Delete", "List"}, std::string("List"));
    const std::optional<std::string> chosen = co_await std::move(asking);
    const std::string option = chosen.value_or("List");
    if (option == "Save") {
        Task<void> saving = saveSet(ed);
        Task<void> guarded = keepingSelectionOnCancel(ed, std::move(saving));
        co_await std::move(guarded);
    } else if (option == "Restore") {
        Task<void> restoring = restoreSet(ed);
        co_await std::move(restoring);
    } else if (option == "Delete") {
        Task<void> deleting = deleteSet(ed);
        co_await std::move(deleting);
    } else {
        listSets(ed);
    }
}

}  // namespace SelectionCommands

}  // namespace zorva
