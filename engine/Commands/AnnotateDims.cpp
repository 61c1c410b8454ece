// DIMLINEAR and DIMALIGNED: one linear dimension from two extension line
// origins (typed, or the ends of a picked line, circle, arc or polyline
// segment) and a dimension line location. A linear dimension whose direction
// is not fixed with Horizontal, Vertical or Rotated measures across the side
// on which the location lies.

#include "engine/Commands/AnnotateCommands.h"

#include "engine/Commands/DrawCommands.h"
#include "engine/Commands/Editor.h"
#include "engine/Commands/PickHelpers.h"
#include "engine/Model/Entity.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace zorva::AnnotateCommands {

namespace {

using Kind = InputRequest::Kind;

// Origins closer than this are one point: the dimension would measure nothing.
constexpr double kCoincident = 1e-9;

// The working state of one run: what the location prompt's options set.
struct LinearDraft {
    Vec2 first;
    Vec2 second;
    bool aligned = false;
    std::optional<double> fixedRotation;
    std::optional<std::string> textOverride;
    std::string style;

    DimensionGeom at(Vec2 location) const {
        DimensionGeom dim;
        dim.kind = aligned ? DimKind::aligned : DimKind::linear;
        dim.points = {first, second, location};
        if (!aligned) dim.rotation = fixedRotation ? *fixedRotation : autoRotation(first, second, location);
        dim.textOverride = textOverride;
        dim.style = style;
        return dim;
    }
};

// Distance from q to the segment a-b; a point when the segment has no length.
double segmentDistance(Vec2 q, Vec2 a, Vec2 b) {
    const Vec2 ab = b - a;
    const double len2 = ab.dot(ab);
    if (len2 < 1e-9) return q.distance(a);
    const double t = std::clamp((q - a).dot(ab) / len2, 0.0, 1.0);
    return q.distance(a + ab * t);
}

// The ends of the straight segment nearest the pick; the first of equally
// near segments wins. Bulges are ignored: the chord stands for the arc.
std::optional<std::pair<Vec2, Vec2>> nearestSegment(const PolylineGeom& pl, Vec2 q) {
    const std::size_t n = pl.vertices.size();
    if (n < 2) return std::nullopt;
    const std::size_t segments = pl.closed ? n : n - 1;
    std::optional<std::pair<Vec2, Vec2>> best;
    double bestDistance = std::numeric_limits<double>::infinity();
    for (std::size_t i = 0; i < segments; ++i) {
        const Vec2 a = pl.vertices[i].p, b = pl.vertices[(i + 1) % n].p;
        const double d = segmentDistance(q, a, b);
        if (!std::isfinite(d)) continue;
        if (!best || d < bestDistance) {
            best = std::pair{a, b};
            bestDistance = d;
        }
    }
    return best;
}

// The location typed as a distance from the midpoint toward the cursor.
Vec2 towardCursor(Vec2 mid, std::optional<Vec2> cursor, double distance) {
    Vec2 dir{1, 0};
    if (cursor) {
        const Vec2 d = *cursor - mid;
        const double len = d.length();
        if (len >= 1e-9 && std::isfinite(len)) dir = d / len;
    }
    return mid + dir * distance;
}

}  // namespace

double autoRotation(Vec2 p1, Vec2 p2, Vec2 q) {
    const bool insideX = std::min(p1.x, p2.x) < q.x && q.x < std::max(p1.x, p2.x);
    const bool insideY = std::min(p1.y, p2.y) < q.y && q.y < std::max(p1.y, p2.y);
    if (insideX && !insideY) return 0;
    if (insideY && !insideX) return kPi / 2;
    return std::fabs(p2.x - p1.x) >= std::fabs(p2.y - p1.y) ? 0 : kPi / 2;
}

Task<std::optional<std::pair<Vec2, Vec2>>> objectExtensionPoints(Editor& editor) {
    PickHelpers::Filter entitiesOnly = [&editor](std::int64_t id) { return editor.doc().entityIndex(id).has_value(); };
    Task<PickHelpers::PickAnswer> prompt =
        PickHelpers::pickObject(editor, "Select object to dimension", {}, std::move(entitiesOnly));
    const PickHelpers::PickAnswer answer = co_await std::move(prompt);
    const PickHelpers::Pick* pick = answer.pick();
    if (!pick) co_return std::nullopt;
    const std::optional<Entity> entity = editor.doc().entity(pick->id);
    if (!entity) co_return std::nullopt;

    const Geometry& g = entity->geometry;
    if (const auto* line = g.as<LineGeom>()) co_return std::pair{line->a, line->b};
    if (const auto* c = g.as<CircleGeom>())
        co_return std::pair{Vec2{c->center.x - c->radius, c->center.y}, Vec2{c->center.x + c->radius, c->center.y}};
    if (const auto* arc = g.as<ArcGeom>()) {
        const Vec2 s = arc->center + Vec2{std::cos(arc->start), std::sin(arc->start)} * arc->radius;
        const Vec2 e = arc->center + Vec2{std::cos(arc->end), std::sin(arc->end)} * arc->radius;
        co_return std::pair{s, e};
    }
    if (const auto* pl = g.as<PolylineGeom>()) co_return nearestSegment(*pl, pick->point);
    editor.print("Select a line, arc, circle or polyline segment.");
    co_return std::nullopt;
}

Task<void> linearDim(Editor& editor, bool aligned) {
    LinearDraft draft;
    draft.aligned = aligned;
    draft.style = editor.doc().currentDimStyle;

    InputRequest firstPrompt;
    firstPrompt.message = "Specify first extension line origin or <select object>";
    firstPrompt.kinds = {Kind::point};
    firstPrompt.allowEmpty = true;
    const CommandInput firstAnswer = co_await editor.ask(std::move(firstPrompt));
    if (firstAnswer.is(CommandInput::Case::cancel)) throw CommandError::cancelled();
    if (const Vec2* p = firstAnswer.asPoint()) {
        draft.first = *p;
        DrawCommands::Preview rubberBand = DrawCommands::linePreview(draft.first);
        Task<Editor::PointAnswer> secondPrompt =
            editor.getPoint("Specify second extension line origin", draft.first, {}, std::move(rubberBand));
        const Editor::PointAnswer second = co_await std::move(secondPrompt);
        if (!second.point()) throw CommandError::cancelled();
        draft.second = *second.point();
    } else {
        Task<std::optional<std::pair<Vec2, Vec2>>> fromObject = objectExtensionPoints(editor);
        const std::optional<std::pair<Vec2, Vec2>> origins = co_await std::move(fromObject);
        if (!origins) co_return;
        draft.first = origins->first;
        draft.second = origins->second;
    }
    // Also refuses origins that are not finite numbers, which could not be measured.
    if (!(draft.first.distance(draft.second) > kCoincident))
        throw CommandError::invalid("Extension line origins coincide.");

    const Vec2 mid = (draft.first + draft.second) * 0.5;
    std::vector<std::string> keywords{"Text"};
    if (!aligned) keywords.insert(keywords.end(), {"Horizontal", "Vertical", "Rotated"});
    for (;;) {
        InputRequest location;
        location.message = "Specify dimension line location";
        location.kinds = {Kind::point, Kind::keyword};
        location.keywords = keywords;
        location.base = mid;
        location.preview = [draft](Vec2 c) { return std::vector<Geometry>{Geometry(draft.at(c))}; };
        location.allowEmpty = true;
        const CommandInput answer = co_await editor.ask(std::move(location));
        if (answer.is(CommandInput::Case::cancel)) throw CommandError::cancelled();

        std::optional<Vec2> placed;
        if (const Vec2* p = answer.asPoint()) placed = *p;
        else if (const double* d = answer.asNumber(); d && std::isfinite(*d))
            placed = towardCursor(mid, editor.cursor, *d);
        if (placed) {
            addDimension(editor, draft.at(*placed));
            co_return;
        }

        const std::string option = answer.asKeyword() ? *answer.asKeyword() : std::string();
        if (option == "Text") {
            Task<std::optional<std::string>> textPrompt = editor.getString("Enter dimension text", "<>");
            const std::optional<std::string> typed = co_await std::move(textPrompt);
            if (!typed || typed->empty() || *typed == "<>") draft.textOverride.reset();
            else draft.textOverride = *typed;
        } else if (option == "Horizontal" && !aligned) {
            draft.fixedRotation = 0.0;
        } else if (option == "Vertical" && !aligned) {
            draft.fixedRotation = kPi / 2;
        } else if (option == "Rotated" && !aligned) {
            // A picked point is seen from the last point given before this prompt.
            Task<Editor::NumberAnswer> anglePrompt =
                editor.getAngle("Specify angle of dimension line", std::nullopt, 0.0, {}, nullptr);
            const Editor::NumberAnswer angle = co_await std::move(anglePrompt);
            draft.fixedRotation = angle.value().value_or(0.0);
        } else {
            co_return;  // Enter, text, a selection or another keyword: no dimension
        }
    }
}

}  // namespace zorva::AnnotateCommands
