// SPLINE: one spline through fit points (method Fit) or on control vertices
// (method CV). The method and the degree are remembered in SPLMETHOD and
// SPLDEGREE as soon as they are answered.

#include "engine/Commands/DrawCommands.h"

#include "engine/Commands/Editor.h"
#include "engine/Commands/ObjectEdits.h"
#include "engine/Commands/PromptHelpers.h"
#include "engine/Geometry/SplineFit.h"

#include <cmath>
#include <memory>

namespace zorva::DrawCommands {

namespace {

using Kind = InputRequest::Kind;

// The remembered degree truncated; text that is no number, or a number no
// integer can hold, gives 3.
int rememberedSplineDegree(const ZorvaDocument& doc) {
    const double value = std::trunc(rememberedNumber(doc, "SPLDEGREE", 3));
    return value >= -1e9 && value <= 1e9 ? int(value) : 3;
}

SplineGeom openControlSpline(const std::vector<Vec2>& vertices, int degree) {
    SplineGeom spline;
    spline.degree = std::min(int(vertices.size()) - 1, degree);
    spline.controlPoints = vertices;
    return spline;
}

// The closed form repeats the first e vertices and carries a uniform knot
// vector 0, 1, ..., n + 2e.
SplineGeom closedControlSpline(const std::vector<Vec2>& vertices, int degree) {
    const int n = int(vertices.size());
    const int e = std::min(n - 1, degree);
    SplineGeom spline;
    spline.degree = e;
    spline.controlPoints = vertices;
    for (int i = 0; i < e; ++i) spline.controlPoints.push_back(vertices[std::size_t(i)]);
    for (int k = 0; k <= n + 2 * e; ++k) spline.knots.push_back(k);
    spline.closed = true;
    return spline;
}

SplineGeom plainFitSpline(const std::vector<Vec2>& points, bool closed) {
    SplineGeom spline;
    spline.degree = 3;
    spline.fitPoints = points;
    spline.closed = closed;
    return spline;
}

SplineGeom interpolatedSpline(const std::vector<Vec2>& points, std::optional<Vec2> start, std::optional<Vec2> end) {
    if (auto fitted = SplineFit::interpolate(points, start, end)) return *fitted;
    return plainFitSpline(points, false);
}

// A point answer, or a typed distance from the last point towards the cursor.
std::optional<Vec2> splinePointAnswer(const Editor& editor, const CommandInput& answer, Vec2 last) {
    if (const Vec2* p = answer.asPoint()) return *p;
    if (const double* d = answer.asNumber()) {
        Vec2 u{1, 0};
        if (editor.cursor && !editor.cursor->isClose(last, 1e-9)) u = (*editor.cursor - last).normalized();
        return last + u * *d;
    }
    return std::nullopt;
}

void appendSplinePoint(std::vector<Vec2>& points, Vec2 p) {
    if (!p.isClose(points.back(), 1e-9)) points.push_back(p);
}

void addSpline(Editor& editor, SplineGeom spline) {
    ObjectEdits::addEntity(editor, Geometry(std::move(spline)), std::nullopt);
}

Task<void> controlVertexLoop(Editor& editor, Vec2 first, int degree) {
    auto vertices = std::make_shared<std::vector<Vec2>>(std::vector<Vec2>{first});
    for (;;) {
        Preview preview = [vertices, degree](Vec2 cursor) {
            std::vector<Vec2> shown = *vertices;
            shown.push_back(cursor);
            return std::vector<Geometry>{Geometry(openControlSpline(shown, degree)),
                                         Geometry(PolylineGeom::fromPoints(shown, false))};
        };
        std::vector<std::string> keywords = vertices->size() >= 3 ? std::vector<std::string>{"Close", "Undo"}
                                                                   : std::vector<std::string>{"Undo"};
        InputRequest request = PromptHelpers::promptRequest("Enter next control vertex", {Kind::point, Kind::keyword},
                                                            std::move(keywords), std::nullopt, vertices->back(),
                                                            std::move(preview));
        const CommandInput answer = co_await editor.ask(std::move(request));
        if (answer.is(CommandInput::Case::cancel)) throw CommandError::cancelled();
        if (const auto p = splinePointAnswer(editor, answer, vertices->back())) {
            appendSplinePoint(*vertices, *p);
            continue;
        }
        const std::string* keyword = answer.asKeyword();
        if (keyword && *keyword == "Undo") {
            if (vertices->size() > 1) vertices->pop_back();
            continue;
        }
        if (vertices->size() < 2) throw CommandError::invalid("A spline needs at least two control vertices.");
        const bool close = keyword && *keyword == "Close";
        addSpline(editor, close ? closedControlSpline(*vertices, degree) : openControlSpline(*vertices, degree));
        co_return;
    }
}

Task<void> fitPointLoop(Editor& editor, Vec2 first, std::optional<Vec2> startTangent) {
    auto points = std::make_shared<std::vector<Vec2>>(std::vector<Vec2>{first});
    std::optional<Vec2> endTangent;
    for (;;) {
        Preview preview = [points, startTangent](Vec2 cursor) {
            std::vector<Vec2> shown = *points;
            shown.push_back(cursor);
            if (startTangent)
                if (auto fitted = SplineFit::interpolate(shown, startTangent, std::nullopt))
                    return std::vector<Geometry>{Geometry(*fitted)};
            return std::vector<Geometry>{Geometry(plainFitSpline(shown, false))};
        };
        std::vector<std::string> keywords = points->size() >= 3
                                                ? std::vector<std::string>{"Close", "Tangency", "Undo"}
                                                : std::vector<std::string>{"Tangency", "Undo"};
        InputRequest request = PromptHelpers::promptRequest("Enter next point", {Kind::point, Kind::keyword},
                                                            std::move(keywords), std::nullopt, points->back(),
                                                            std::move(preview));
        const CommandInput answer = co_await editor.ask(std::move(request));
        if (answer.is(CommandInput::Case::cancel)) throw CommandError::cancelled();
        if (const auto p = splinePointAnswer(editor, answer, points->back())) {
            appendSplinePoint(*points, *p);
            if (endTangent && points->size() >= 2) {
                addSpline(editor, interpolatedSpline(*points, startTangent, endTangent));
                co_return;
            }
            continue;
        }
        const std::string* keyword = answer.asKeyword();
        if (keyword && *keyword == "Undo") {
            if (points->size() > 1) points->pop_back();
            continue;
        }
        if (keyword && *keyword == "Close") {
            if (points->size() < 2) throw CommandError::invalid("A spline needs at least two points.");
            addSpline(editor, plainFitSpline(*points, true));
            co_return;
        }
        if (keyword && *keyword == "Tangency") {
            Task<std::optional<Vec2>> asking = tangentInput(editor, "Specify end tangent direction");
            const std::optional<Vec2> direction = co_await std::move(asking);
            if (direction) endTangent = direction;
            if (direction && points->size() >= 2) {
                addSpline(editor, interpolatedSpline(*points, startTangent, endTangent));
                co_return;
            }
            continue;
        }
        if (keyword && !endTangent) continue;
        if (points->size() < 2) throw CommandError::invalid("A spline needs at least two points.");
        addSpline(editor, startTangent || endTangent ? interpolatedSpline(*points, startTangent, endTangent)
                                                     : plainFitSpline(*points, false));
        co_return;
    }
}

}  // namespace

Task<void> spline(Editor& editor) {
    bool controlVertices = editor.doc().variable("SPLMETHOD") == "1";
    int degree = rememberedSplineDegree(editor.doc());
    std::optional<Vec2> startTangent;
    for (;;) {
        InputRequest request =
            controlVertices
                ? PromptHelpers::promptRequest("Specify first control vertex or [Method/Degree]",
                                               {Kind::point, Kind::keyword}, {"Method", "Degree"})
                : PromptHelpers::promptRequest("Specify first point or [Method/Tangency]", {Kind::point, Kind::keyword},
                                               {"Method", "Tangency"});
        const CommandInput answer = co_await editor.ask(std::move(request));
        if (answer.is(CommandInput::Case::cancel)) throw CommandError::cancelled();
        if (const Vec2* first = answer.asPoint()) {
            const Vec2 start = *first;
            if (controlVertices) co_await controlVertexLoop(editor, start, degree);
            else co_await fitPointLoop(editor, start, startTangent);
            co_return;
        }
        const std::string keyword = answer.asKeyword() ? *answer.asKeyword() : std::string();
        if (keyword == "Method") {
            Task<std::optional<std::string>> asking =
                editor.getKeyword("Enter spline creation method", {"Fit", "CV"}, controlVertices ? "CV" : "Fit");
            const std::optional<std::string> method = co_await std::move(asking);
            if (method) controlVertices = *method == "CV";
            const std::string stored = controlVertices ? "1" : "0";
            editor.editDoc([&stored](ZorvaDocument& doc) { doc.setVariable("SPLMETHOD", stored); });
        } else if (keyword == "Degree") {
            Task<std::optional<std::int64_t>> asking = editor.getInteger("Enter degree of spline (1-5)", degree);
            const std::optional<std::int64_t> chosen = co_await std::move(asking);
            if (chosen && *chosen >= 1 && *chosen <= 5) {
                degree = int(*chosen);
                const std::string stored = std::to_string(degree);
                editor.editDoc([&stored](ZorvaDocument& doc) { doc.setVariable("SPLDEGREE", stored); });
            } else {
                editor.print("Requires an integer between 1 and 5.");
            }
        } else if (keyword == "Tangency") {
            Task<std::optional<Vec2>> asking = tangentInput(editor, "Specify start tangent direction");
            startTangent = co_await std::move(asking);
        } else {
            co_return;
        }
    }
}

}  // namespace zorva::DrawCommands
