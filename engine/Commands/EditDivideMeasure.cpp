// DIVIDE and MEASURE: markers along one picked object, which stays as it is.
// DIVIDE cuts the curve into n equal lengths (inner points on an open curve,
// n points from the start on a closed one); MEASURE steps a fixed length
// from the curve's own start, ends excluded. A marker is a point, or a
// reference to a block of the drawing (exact name), turned along the curve
// when asked. All markers go on the current layer as one undo step.

#include "engine/Commands/EditCommands.h"

#include "engine/Commands/Editor.h"
#include "engine/Commands/ModifyHelpers.h"
#include "engine/Commands/ObjectEdits.h"
#include "engine/Commands/PickHelpers.h"
#include "engine/Commands/PromptHelpers.h"
#include "engine/Geometry/GeometryOps.h"
#include "engine/Geometry/Modify.h"

#include <cmath>

namespace zorva::ModifyCommands {

namespace {

struct MarkerStyle {
    std::optional<std::string> block;
    bool aligned = false;
};

Task<MarkerStyle> askBlockMarker(Editor& ed) {
    Task<std::optional<std::string>> naming = PromptHelpers::getWord(ed, "Enter name of block to insert", std::nullopt, {});
    const std::optional<std::string> name = co_await std::move(naming);
    if (!name || !ed.doc().blocks->count(*name)) throw CommandError::invalid("Block not found.");
    Task<std::optional<std::string>> aligning = ed.getKeyword("Align block with object?", {"Yes", "No"}, "Yes");
    const std::optional<std::string> align = co_await std::move(aligning);
    co_return MarkerStyle{name, align.value_or("Yes") == "Yes"};
}

void placeMarkers(Editor& ed, const Geometry& curve, const std::vector<Vec2>& points, const MarkerStyle& style) {
    const ZorvaDocument doc = ed.doc();
    ed.editDoc([&](ZorvaDocument& d) {
        for (Vec2 p : points) {
            Geometry marker = p;
            if (style.block) {
                double rotation = 0;
                if (style.aligned) {
                    const Vec2 t = tangent(curve, p, doc);
                    rotation = std::atan2(t.y, t.x);
                }
                marker = InsertGeom{*style.block, p, {1, 1}, rotation, {}};
            }
            d.add(ObjectEdits::withCurrentProperties(d, std::move(marker), std::nullopt));
        }
    });
    ed.print(std::to_string(points.size()) + " marker(s) placed.");
}

Task<std::optional<Entity>> pickCurve(Editor& ed, std::string message) {
    Task<PickHelpers::PickAnswer> picking = PickHelpers::pickObject(ed, std::move(message), {}, EditSupport::entityFilter(ed));
    const PickHelpers::PickAnswer answer = co_await std::move(picking);
    const PickHelpers::Pick* pick = answer.pick();
    if (!pick) co_return std::nullopt;
    co_return ed.doc().entity(pick->id);
}

}  // namespace

Vec2 tangent(const Geometry& geometry, Vec2 at, const ZorvaDocument& doc) {
    std::optional<std::pair<Vec2, Vec2>> best;
    double bestDistance = kInfinity;
    for (const auto& run : GeometryOps::tessellate(geometry, &doc, 0)) {
        for (std::size_t i = 1; i < run.size(); ++i) {
            const Vec2 a = run[i - 1], b = run[i];
            const Vec2 ab = b - a;
            const double l2 = ab.dot(ab);
            double d = at.distance(a);
            if (!(l2 < 1e-9)) d = at.distance(a + ab * std::clamp((at - a).dot(ab) / l2, 0.0, 1.0));
            if (!best || d < bestDistance) best = std::make_pair(a, b), bestDistance = d;
        }
    }
    if (!best) return {1, 0};
    const Vec2 ab = best->second - best->first;
    const double l = ab.length();
    return l < 1e-9 ? Vec2{0, 0} : ab / l;
}

Task<void> divideCommand(Editor& ed) {
    Task<std::optional<Entity>> picking = pickCurve(ed, "Select object to divide");
    const std::optional<Entity> entity = co_await std::move(picking);
    if (!entity) co_return;

    Task<ModifyHelpers::IntegerOrKeyword> counting =
        ModifyHelpers::getIntegerOrKeyword(ed, "Enter the number of segments", std::nullopt, {"Block"});
    const ModifyHelpers::IntegerOrKeyword answer = co_await std::move(counting);
    MarkerStyle style;
    std::optional<std::int64_t> count = answer.number;
    if (answer.keyword == "Block") {
        Task<MarkerStyle> blockPrompt = askBlockMarker(ed);
        style = co_await std::move(blockPrompt);
        Task<std::optional<std::int64_t>> again = ed.getInteger("Enter the number of segments", std::nullopt);
        count = co_await std::move(again);
    }
    if (!count || *count < 2 || *count > 32767) throw CommandError::invalid("Requires an integer between 2 and 32767.");
    const std::vector<Vec2> points = Modify::divide(entity->geometry, int(*count), &ed.doc());
    placeMarkers(ed, entity->geometry, points, style);
}

Task<void> measureCommand(Editor& ed) {
    Task<std::optional<Entity>> picking = pickCurve(ed, "Select object to measure");
    const std::optional<Entity> entity = co_await std::move(picking);
    if (!entity) co_return;

    MarkerStyle style;
    std::optional<double> length;
    for (bool blockAsked = false;;) {
        InputRequest req;
        req.message = "Specify length of segment";
        req.kinds = {InputRequest::Kind::distance, InputRequest::Kind::point};
        if (!blockAsked) {
            req.kinds.insert(InputRequest::Kind::keyword);
            req.keywords = {"Block"};
        }
        req.allowEmpty = true;
        const CommandInput answer = co_await ed.ask(std::move(req));
        if (answer.is(CommandInput::Case::cancel)) throw CommandError::cancelled();
        if (const double* v = answer.asNumber()) {
            length = *v;
        } else if (const Vec2* p = answer.asPoint()) {
            const Vec2 first = *p;
            Task<Vec2> second = ed.requirePoint("Specify second point", first, nullptr);
            const Vec2 q = co_await std::move(second);
            length = first.distance(q);
        } else if (!blockAsked && answer.asKeyword() && *answer.asKeyword() == "Block") {
            Task<MarkerStyle> blockPrompt = askBlockMarker(ed);
            style = co_await std::move(blockPrompt);
            blockAsked = true;
            continue;
        }
        break;
    }
    if (!length || !(*length > 0) || !std::isfinite(*length))
        throw CommandError::invalid("Segment length must be positive.");
    const std::vector<Vec2> points = Modify::measure(entity->geometry, *length, &ed.doc());
    placeMarkers(ed, entity->geometry, points, style);
}

}  // namespace zorva::ModifyCommands
