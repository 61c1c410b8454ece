// RECTANG: one closed polyline by two corners, a centre and a corner, three
// points, or a first corner with an area or with a length and a width. The
// fillet radius, chamfer distances and width are remembered in the drawing
// once a first corner is given; the Dimensions option remembers its sides.

#include "engine/Commands/DrawCommands.h"

#include "engine/Commands/Editor.h"
#include "engine/Commands/ObjectEdits.h"
#include "engine/Commands/PromptHelpers.h"
#include "engine/Drafting/DraftGeometry.h"
#include "engine/Math/Format.h"

#include <cmath>
#include <memory>

namespace zorva::DrawCommands {

namespace {

constexpr const char* kZeroSizeRectangle = "The rectangle has zero width or height.";

struct RectangRun {
    double fillet = 0, chamfer1 = 0, chamfer2 = 0, width = 0;
    double rotation = 0;  // radians; never remembered

    PolylineGeom build(Vec2 first, Vec2 opposite, double angle) const {
        return rectangle(first, opposite, angle, fillet, {chamfer1, chamfer2}, width);
    }
    PolylineGeom build(Vec2 first, Vec2 opposite) const { return build(first, opposite, rotation); }
};

void rememberRectangValue(Editor& editor, const char* name, double value) {
    const std::string text = fmt(value, 4);
    editor.editDoc([&](ZorvaDocument& doc) { doc.setVariable(name, text); });
}

void addRectangle(Editor& editor, PolylineGeom polyline) {
    ObjectEdits::addEntity(editor, Geometry(std::move(polyline)), std::nullopt);
}

Task<void> rectangThreePoints(Editor& editor, RectangRun run) {
    const Vec2 a = co_await editor.requirePoint("Specify first point of the edge", std::nullopt, nullptr);
    const Vec2 b = co_await editor.requirePoint("Specify second point of the edge", a, linePreview(a));
    Preview preview = [a, b](Vec2 cursor) {
        const auto corners = DraftGeometry::rectangle3P(a, b, cursor);
        if (!corners) return std::vector<Geometry>{};
        return std::vector<Geometry>{
            Geometry(PolylineGeom::fromPoints(std::vector<Vec2>(corners->begin(), corners->end()), true))};
    };
    const Vec2 c = co_await editor.requirePoint("Specify a point on the opposite side", b, std::move(preview));
    const auto k = DraftGeometry::rectangle3P(a, b, c);
    if (!k) throw CommandError::invalid(kZeroSizeRectangle);
    addRectangle(editor, run.build((*k)[0], (*k)[2], ((*k)[1] - (*k)[0]).angle()));
}

Task<void> rectangCentre(Editor& editor, RectangRun run) {
    const Vec2 c = co_await editor.requirePoint("Specify center point", std::nullopt, nullptr);
    Preview preview = [c, run](Vec2 cursor) {
        return std::vector<Geometry>{Geometry(run.build(c * 2 - cursor, cursor, 0))};
    };
    const Vec2 q = co_await editor.requirePoint("Specify corner point", c, std::move(preview));
    const Vec2 d = q - c;
    if (!(std::fabs(d.x) > 1e-9 && std::fabs(d.y) > 1e-9)) throw CommandError::invalid(kZeroSizeRectangle);
    addRectangle(editor, run.build(c - d, q, 0));
}

Task<void> rectangArea(Editor& editor, RectangRun run, Vec2 first) {
    Task<double> askingArea =
        PromptHelpers::getPositive(editor, "Enter area of rectangle in current units", std::nullopt, 10000, false);
    const double area = co_await std::move(askingArea);
    Task<std::optional<std::string>> askingSide =
        editor.getKeyword("Calculate rectangle dimensions based on", {"Length", "Width"}, "Length");
    const bool byLength = (co_await std::move(askingSide)).value_or("Length") != "Width";
    const double fallback = std::sqrt(area);
    double side = fallback;
    for (int rejected = 0;;) {
        Task<Editor::NumberAnswer> asking = editor.getDistance(byLength ? "Enter rectangle length" : "Enter rectangle width",
                                                               std::nullopt, fallback, {}, nullptr);
        side = (co_await std::move(asking)).value().value_or(fallback);
        if (side > 0) break;
        editor.print("Value must be positive.");
        if (++rejected >= 20) {
            side = fallback;
            break;
        }
    }
    const double length = byLength ? side : area / side, width = byLength ? area / side : side;
    const Vec2 u = Vec2::polar(1, run.rotation);
    addRectangle(editor, run.build(first, first + u * length + u.perp() * width));
}

Task<void> rectangDimensions(Editor& editor, RectangRun run, Vec2 first) {
    Task<double> askingLength = PromptHelpers::getPositive(editor, "Specify length for rectangles", first,
                                                           rememberedNumber(editor.doc(), "RECTLEN", 1000), false);
    const double length = co_await std::move(askingLength);
    Task<double> askingWidth = PromptHelpers::getPositive(editor, "Specify width for rectangles", first,
                                                          rememberedNumber(editor.doc(), "RECTWID", 1000), false);
    const double width = co_await std::move(askingWidth);
    rememberRectangValue(editor, "RECTLEN", length);
    rememberRectangValue(editor, "RECTWID", width);
    const Vec2 u = Vec2::polar(1, run.rotation), v = u.perp();
    // The quadrant of P1 the side point lies in; a point on an axis counts as positive.
    auto cornerFor = [first, u, v, length, width](std::optional<Vec2> p) {
        const Vec2 g = p ? *p - first : Vec2{};
        const double sx = g.dot(u) < 0 ? -1 : 1, sy = g.dot(v) < 0 ? -1 : 1;
        return first + u * (sx * length) + v * (sy * width);
    };
    Preview preview = [run, first, cornerFor](Vec2 cursor) {
        return std::vector<Geometry>{Geometry(run.build(first, cornerFor(cursor)))};
    };
    Task<Editor::PointAnswer> asking = editor.getPoint("Specify other corner point", first, {}, std::move(preview));
    const auto side = (co_await std::move(asking)).point();
    addRectangle(editor, run.build(first, cornerFor(side)));
}

}  // namespace

Task<void> rectang(Editor& editor) {
    RectangRun run;
    run.fillet = rememberedNumber(editor.doc(), "RECTFILLET", 0);
    run.chamfer1 = rememberedNumber(editor.doc(), "RECTCHAMFER1", 0);
    run.chamfer2 = rememberedNumber(editor.doc(), "RECTCHAMFER2", 0);
    run.width = rememberedNumber(editor.doc(), "RECTWIDTH", 0);

    Vec2 first;
    for (;;) {
        Task<Editor::PointAnswer> asking = editor.getPoint("Specify first corner point", std::nullopt,
                                                           {"Chamfer", "Fillet", "Width", "3P", "CEnter"}, nullptr);
        const Editor::PointAnswer answer = co_await std::move(asking);
        if (const auto p = answer.point()) {
            first = *p;
            break;
        }
        const std::string keyword = answer.keyword() ? *answer.keyword() : std::string();
        if (keyword == "3P") {
            co_await rectangThreePoints(editor, run);
            co_return;
        }
        if (keyword == "CEnter") {
            co_await rectangCentre(editor, run);
            co_return;
        }
        if (keyword == "Chamfer") {
            Task<double> askingFirst = PromptHelpers::getPositive(
                editor, "Specify first chamfer distance for rectangles", std::nullopt, run.chamfer1, true);
            const double a = co_await std::move(askingFirst);
            Task<double> askingSecond = PromptHelpers::getPositive(
                editor, "Specify second chamfer distance for rectangles", std::nullopt, a, true);
            const double b = co_await std::move(askingSecond);
            run.chamfer1 = a;
            run.chamfer2 = b;
            run.fillet = 0;
        } else if (keyword == "Fillet") {
            Task<double> askingFillet = PromptHelpers::getPositive(editor, "Specify fillet radius for rectangles",
                                                                   std::nullopt, run.fillet, true);
            run.fillet = co_await std::move(askingFillet);
            run.chamfer1 = run.chamfer2 = 0;
        } else if (keyword == "Width") {
            Task<double> askingWidth = PromptHelpers::getPositive(editor, "Specify line width for rectangles",
                                                                  std::nullopt, run.width, true);
            run.width = co_await std::move(askingWidth);
        } else {
            co_return;  // Enter or an answer the prompt did not offer
        }
    }
    rememberRectangValue(editor, "RECTFILLET", run.fillet);
    rememberRectangValue(editor, "RECTCHAMFER1", run.chamfer1);
    rememberRectangValue(editor, "RECTCHAMFER2", run.chamfer2);
    rememberRectangValue(editor, "RECTWIDTH", run.width);

    for (;;) {
        Preview preview = [run, first](Vec2 cursor) { return std::vector<Geometry>{Geometry(run.build(first, cursor))}; };
        Task<Editor::PointAnswer> asking = editor.getPoint("Specify other corner point", first,
                                                           {"Area", "Dimensions", "Rotation"}, std::move(preview));
        const Editor::PointAnswer answer = co_await std::move(asking);
        if (const auto p = answer.point()) {
            const Vec2 u = Vec2::polar(1, run.rotation), d = *p - first;
            if (!(std::fabs(d.dot(u)) > 1e-9 && std::fabs(d.dot(u.perp())) > 1e-9))
                throw CommandError::invalid(kZeroSizeRectangle);
            addRectangle(editor, run.build(first, *p));
            co_return;
        }
        const std::string keyword = answer.keyword() ? *answer.keyword() : std::string();
        if (keyword == "Rotation") {
            Task<Editor::NumberAnswer> askingAngle =
                editor.getAngle("Specify rotation angle", first, run.rotation, {}, nullptr);
            if (const auto angle = (co_await std::move(askingAngle)).value()) run.rotation = *angle;
            continue;
        }
        if (keyword == "Area") co_await rectangArea(editor, run, first);
        else if (keyword == "Dimensions") co_await rectangDimensions(editor, run, first);
        co_return;
    }
}

}  // namespace zorva::DrawCommands
