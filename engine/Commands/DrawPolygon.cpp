// POLYGON: a regular polygon as one closed polyline, inscribed in or
// circumscribed about a circle, or standing on an edge. The side count and
// the circle option are remembered in POLYSIDES and POLYMODE.

#include "engine/Commands/DrawCommands.h"

#include "engine/Commands/Editor.h"
#include "engine/Commands/ObjectEdits.h"
#include "engine/Commands/PromptHelpers.h"

#include <cmath>

namespace zorva::DrawCommands {

namespace {

using Kind = InputRequest::Kind;

// The remembered side count as a whole number; text that is no number, or
// one no integer can hold, gives 4.
std::int64_t rememberedSides(const ZorvaDocument& doc) {
    const double value = std::trunc(rememberedNumber(doc, "POLYSIDES", 4));
    return value >= -1e18 && value <= 1e18 ? std::int64_t(value) : 4;
}

// Vertices about the centre: `vertexRadius` from it, the first at angle a0.
std::vector<Vec2> polygonAbout(Vec2 center, std::int64_t sides, double vertexRadius, double a0) {
    std::vector<Vec2> out;
    out.reserve(std::size_t(sides));
    for (std::int64_t i = 0; i < sides; ++i)
        out.push_back(center + Vec2::polar(vertexRadius, a0 + kTwoPi * double(i) / double(sides)));
    return out;
}

// The polygon for a radius point picked at `p`: inscribed ones have a vertex
// there, circumscribed ones the middle of an edge.
std::vector<Vec2> polygonThrough(Vec2 center, std::int64_t sides, bool inscribed, Vec2 p) {
    const double r = p.distance(center);
    const double step = kPi / double(sides);
    return polygonAbout(center, sides, inscribed ? r : r / std::cos(step),
                        (p - center).angle() + (inscribed ? 0 : step));
}

// The polygon left of p1→p2 starting at p1: the edge builder puts it right
// of its a→b starting at b, so it is called with the ends swapped.
std::optional<std::vector<Vec2>> polygonOnEdgeFrom(std::int64_t sides, Vec2 p1, Vec2 p2) {
    auto out = polygonOnEdge(int(sides), p2, p1);
    if (out && out->empty()) return std::nullopt;
    return out;
}

void addPolygon(Editor& editor, const std::vector<Vec2>& vertices) {
    ObjectEdits::addEntity(editor, Geometry(PolylineGeom::fromPoints(vertices, true)), std::nullopt);
}

}  // namespace

Task<void> polygon(Editor& editor) {
    Task<std::optional<std::int64_t>> askingSides =
        editor.getInteger("Enter number of sides", rememberedSides(editor.doc()));
    const std::optional<std::int64_t> answeredSides = co_await std::move(askingSides);
    if (!answeredSides || *answeredSides < 3 || *answeredSides > 1024)
        throw CommandError::invalid("Requires an integer between 3 and 1024.");
    const std::int64_t n = *answeredSides;
    const std::string sidesText = std::to_string(n);
    editor.editDoc([&sidesText](ZorvaDocument& doc) { doc.setVariable("POLYSIDES", sidesText); });

    InputRequest centreRequest = PromptHelpers::promptRequest("Specify center of polygon", {Kind::point, Kind::keyword}, {"Edge"});
    const CommandInput centreAnswer = co_await editor.ask(std::move(centreRequest));
    if (centreAnswer.is(CommandInput::Case::cancel)) throw CommandError::cancelled();

    if (const Vec2* picked = centreAnswer.asPoint()) {
        const Vec2 c = *picked;
        Task<std::optional<std::string>> askingMode = editor.getKeyword(
            "Enter an option", {"Inscribed", "Circumscribed"}, editor.doc().variable("POLYMODE").value_or("Inscribed"));
        const std::string mode = (co_await std::move(askingMode)).value_or("Inscribed");
        editor.editDoc([&mode](ZorvaDocument& doc) { doc.setVariable("POLYMODE", mode); });
        const bool inscribed = mode == "Inscribed";

        Preview preview = [c, n, inscribed](Vec2 cursor) {
            if (!(cursor.distance(c) > 0)) return std::vector<Geometry>{};
            return std::vector<Geometry>{Geometry(PolylineGeom::fromPoints(polygonThrough(c, n, inscribed, cursor), true))};
        };
        InputRequest radiusRequest = PromptHelpers::promptRequest("Specify radius of circle", {Kind::distance, Kind::point},
                                                                  {}, std::nullopt, c, std::move(preview));
        const CommandInput radiusAnswer = co_await editor.ask(std::move(radiusRequest));
        if (radiusAnswer.is(CommandInput::Case::cancel)) throw CommandError::cancelled();
        if (const Vec2* p = radiusAnswer.asPoint()) {
            if (!(p->distance(c) > 0)) throw CommandError::invalid("Radius must be positive.");
            addPolygon(editor, polygonThrough(c, n, inscribed, *p));
            co_return;
        }
        const double* typed = radiusAnswer.asNumber();
        if (!typed || !(*typed > 0) || !std::isfinite(*typed)) throw CommandError::invalid("Radius must be positive.");
        // A typed radius puts the lowest edge level.
        const double step = kPi / double(n);
        addPolygon(editor, polygonAbout(c, n, inscribed ? *typed : *typed / std::cos(step), step - kPi / 2));
        co_return;
    }

    const std::string* keyword = centreAnswer.asKeyword();
    if (!keyword || *keyword != "Edge") co_return;
    InputRequest firstRequest = PromptHelpers::promptRequest("Specify first endpoint of edge", {Kind::point});
    const CommandInput firstAnswer = co_await editor.ask(std::move(firstRequest));
    const Vec2* firstPoint = firstAnswer.asPoint();
    if (!firstPoint) throw CommandError::cancelled();
    const Vec2 p1 = *firstPoint;
    Preview preview = [n, p1](Vec2 cursor) {
        const auto vertices = polygonOnEdgeFrom(n, p1, cursor);
        if (!vertices) return std::vector<Geometry>{};
        return std::vector<Geometry>{Geometry(PolylineGeom::fromPoints(*vertices, true))};
    };
    Task<Editor::PointAnswer> askingSecond = editor.getPoint("Specify second endpoint of edge", p1, {}, std::move(preview));
    const auto p2 = (co_await std::move(askingSecond)).point();
    if (!p2) throw CommandError::cancelled();
    const auto vertices = polygonOnEdgeFrom(n, p1, *p2);
    if (!vertices) throw CommandError::invalid("Edge has zero length.");
    addPolygon(editor, *vertices);
}

}  // namespace zorva::DrawCommands
