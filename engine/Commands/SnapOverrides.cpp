#include "engine/Commands/SnapOverrides.h"

#include "engine/Commands/EditorServices.h"
#include "engine/Commands/InputParser.h"
#include "engine/Drafting/PickFilter.h"
#include "engine/Geometry/GeometryOps.h"
#include "engine/Geometry/Snap.h"
#include "engine/Math/TextCase.h"

#include <algorithm>
#include <cmath>

namespace zorva::SnapOverrides {

namespace {

// The settings of the one override question.
DraftSettings overrideSettings(DraftSettings s, const std::string& keyword) {
    s.gridSnap = false;
    s.objectSnapTracking = false;
    if (keyword == "NON") {
        s.objectSnap = false;
        s.snapModes.clear();
        s.geometricCenterSnap = false;
    } else if (keyword == "GCEN") {
        s.objectSnap = true;
        s.snapModes.clear();
        s.geometricCenterSnap = true;
    } else if (keyword == "APP") {
        s.objectSnap = true;
        s.snapModes.clear();
        s.geometricCenterSnap = false;
        s.apparentIntersectionSnap = true;
    } else if (auto kind = InputParser::snapKind(keyword)) {
        s.objectSnap = true;
        s.snapModes = {*kind};
        s.geometricCenterSnap = false;
    }
    return s;
}

std::string messageName(const std::string& keyword) {
    const auto& table = names();
    if (auto it = table.find(keyword); it != table.end()) return it->second;
    return TextCase::lower(keyword);
}

}  // namespace

const std::map<std::string, std::string>& names() {
    static const std::map<std::string, std::string> table{
        {"END", "endpoint"},     {"MID", "midpoint"},
        {"CEN", "center"},       {"GCEN", "geometric center"},
        {"NOD", "node"},         {"QUA", "quadrant"},
        {"INT", "intersection"}, {"EXT", "extension"},
        {"INS", "insertion"},    {"PER", "perpendicular"},
        {"TAN", "tangent"},      {"NEA", "nearest"},
        {"PAR", "parallel"},     {"APP", "apparent intersection"},
    };
    return table;
}

std::optional<std::set<SnapKind>> modes(const Editor& editor) { return editor.activeSnapOverride; }

Task<CommandInput> resolve(Editor& editor, std::string keyword, InputRequest request) {
    const DraftSettings saved = editor.settings;
    const DraftSettings only = overrideSettings(saved, keyword);
    editor.settings = only;
    if (!only.objectSnap)
        editor.activeSnapOverride = std::set<SnapKind>{};
    else if (keyword == "APP")
        editor.activeSnapOverride = std::set<SnapKind>{SnapKind::intersection};
    else
        editor.activeSnapOverride = only.snapModes;

    InputRequest of;
    of.message = "of";
    of.kinds = {InputRequest::Kind::point};
    of.base = request.base;
    of.preview = request.preview;
    of.allowEmpty = true;
    const std::optional<Vec2> base = request.base ? request.base : editor.lastPoint();

    CommandInput answer;
    try {
        CommandInput given = co_await editor.ask(std::move(of));
        answer = std::move(given);
    } catch (...) {
        // A command torn down meanwhile must not leave the override in force.
        editor.settings = saved;
        editor.activeSnapOverride.reset();
        throw;
    }
    editor.settings = saved;
    editor.activeSnapOverride.reset();

    if (answer.is(CommandInput::Case::enter)) {
        CommandInput again = co_await editor.ask(std::move(request));
        co_return again;
    }
    const Vec2* clicked = answer.asPoint();
    if (!clicked) co_return answer;
    if (keyword == "NON") {
        editor.setLastPoint(*clicked);
        co_return answer;
    }
    const double tolerance = std::max(editor.pickTolerance, 1e-9);
    std::optional<Vec2> snapped;
    if (auto found = Snap::find(*clicked, editor.doc(), only, tolerance, base)) snapped = found->point;
    if (!snapped && keyword != "INT" && keyword != "APP")
        snapped = objectSnap(editor, *clicked, only, tolerance, base);
    if (snapped) {
        editor.setLastPoint(*snapped);
        co_return CommandInput::point(*snapped);
    }
    editor.print("No " + messageName(keyword) + " found for specified point.");
    CommandInput again = co_await editor.ask(std::move(request));
    co_return again;
}

std::optional<Vec2> objectSnap(const Editor& editor, Vec2 near, const DraftSettings& settings, double tolerance,
                               std::optional<Vec2> base) {
    const ZorvaDocument& doc = editor.doc();
    const PickFilter filter(doc);
    const Entity* nearest = nullptr;
    double nearestDistance = kInfinity;
    for (const Entity& entity : doc.entities) {
        if (!filter.displayed(entity)) continue;
        if (auto layer = doc.layer(entity.layer); layer && (!layer->visible || layer->frozen)) continue;
        const double d = GeometryOps::distance(near, entity.geometry, &doc);
        if (!std::isfinite(d) || d > tolerance || d >= nearestDistance) continue;
        nearest = &entity;
        nearestDistance = d;
    }
    if (!nearest) return std::nullopt;

    double widened = tolerance;
    if (const BBox2 box = GeometryOps::bounds(nearest->geometry, &doc); !box.isEmpty())
        widened = std::max(tolerance, box.width() + box.height() + near.distance(box.center()));
    if (!std::isfinite(widened)) widened = tolerance;

    // The nearest object alone, so that the wider search cannot reach another.
    Entity only = *nearest;
    ZorvaDocument alone = doc;
    alone.entities.clear();
    alone.elements.clear();
    alone.entities.push_back(std::move(only));
    auto found = Snap::find(near, alone, settings, widened, base);
    if (!found) return std::nullopt;
    return found->point;
}

}  // namespace zorva::SnapOverrides
