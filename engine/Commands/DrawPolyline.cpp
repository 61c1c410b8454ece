// PLINE: one polyline of constant width, collected in a working list and
// added as a single entity when the run finishes. Line mode appends straight
// segments; arc mode appends arcs, each stored as the bulge of the vertex it
// starts from (tan of a quarter of its included angle, positive
// counter-clockwise). Nothing reaches the
// document before then, so a cancelled run leaves the drawing untouched.
// The width is remembered from run to run in PLINEWID.

#include "engine/Commands/DrawCommands.h"

#include "engine/Commands/Editor.h"
#include "engine/Commands/ObjectEdits.h"
#include "engine/Commands/PromptHelpers.h"
#include "engine/Geometry/CommandGeometry.h"
#include "engine/Math/Format.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace zorva::DrawCommands {

namespace {

// The working state of one run. The previews hold it too and read it as it
// is when the host calls them.
struct PlineRun {
    std::vector<PolyVertex> vertices;  // never empty; the last vertex's bulge stays 0 while drawing
    double width = 0;
    std::optional<Vec2> endTangent;  // none until a segment exists

    Vec2 last() const { return vertices.back().p; }

    void recomputeTangent() {
        if (vertices.size() < 2) {
            endTangent.reset();
            return;
        }
        const PolyVertex& before = vertices[vertices.size() - 2];
        endTangent = CommandHelpers::endTangent(before.p, vertices.back().p, before.bulge);
    }

    void appendStraight(Vec2 p) {
        vertices.back().bulge = 0;
        vertices.push_back({p, 0});
    }

    void addArc(Vec2 to, double bulge) {
        vertices.back().bulge = bulge;
        vertices.push_back({to, 0});
        recomputeTangent();
    }

    // The direction a default arc leaves in: the end tangent, +X before the
    // first segment.
    Vec2 t0() const { return endTangent.value_or(Vec2{1, 0}); }

    // The polyline so far plus a segment to the cursor with the given bulge.
    std::vector<Geometry> previewWith(Vec2 cursor, double bulge) const {
        PolylineGeom shown;
        shown.vertices = vertices;
        shown.vertices.back().bulge = bulge;
        shown.vertices.push_back({cursor, 0});
        shown.width = width;
        return {Geometry(std::move(shown))};
    }
};

std::vector<std::string> lineModeKeywords(std::size_t vertexCount) {
    if (vertexCount >= 3) return {"Arc", "Close", "Halfwidth", "Length", "Undo", "Width"};
    return {"Arc", "Halfwidth", "Length", "Undo", "Width"};
}

// The remembered width; missing, unreadable or negative text gives 0.
double rememberedWidth(const ZorvaDocument& doc) { return std::max(rememberedNumber(doc, "PLINEWID", 0), 0.0); }

void finish(Editor& editor, PlineRun& run, bool closed) {
    // The width is remembered even when nothing is drawn.
    const std::string width = fmt(run.width, 4);
    editor.editDoc([&width](ZorvaDocument& doc) { doc.setVariable("PLINEWID", width); });
    if (run.vertices.size() < 2) {
        editor.print("A polyline needs at least two points.");
        return;
    }
    PolylineGeom polyline;
    polyline.vertices = run.vertices;
    if (!closed) polyline.vertices.back().bulge = 0;
    polyline.closed = closed;
    polyline.width = run.width;
    ObjectEdits::addEntity(editor, Geometry(std::move(polyline)), std::nullopt);
}

// "Specify ending width" is asked for the user's habit and discarded: the
// polyline has one width. Only a cancel there counts.
Task<void> askEndingWidth(Editor& editor, Vec2 base, double width) {
    InputRequest request;
    request.message = "Specify ending width";
    request.kinds = {InputRequest::Kind::distance, InputRequest::Kind::point};
    request.defaultValue = fmt(width, 4);
    request.base = base;
    request.allowEmpty = true;
    const CommandInput answer = co_await editor.ask(std::move(request));
    if (answer.is(CommandInput::Case::cancel)) throw CommandError::cancelled();
}

std::vector<std::string> arcModeKeywords(std::size_t vertexCount) {
    if (vertexCount >= 2)
        return {"Angle", "CLose", "CEnter", "Direction", "Halfwidth", "Line", "Radius", "Second", "Undo", "Width"};
    return {"Angle", "CEnter", "Direction", "Halfwidth", "Line", "Radius", "Second", "Undo", "Width"};
}

enum class ArcStep { stay, lineMode, finishOpen, finishClosed };

// One arc-mode answer. Options that cannot make an arc (an angle out of
// range, a zero radius, a centre on the last point) are silent.
Task<ArcStep> arcModeStep(Editor& editor, std::shared_ptr<PlineRun> run) {
    Preview tangentPreview = [run](Vec2 cursor) {
        return run->previewWith(cursor, CommandHelpers::bulge(run->last(), run->t0(), cursor));
    };
    Task<Editor::PointAnswer> prompt = editor.getPoint("Specify endpoint of arc", run->last(),
                                                       arcModeKeywords(run->vertices.size()), std::move(tangentPreview));
    const Editor::PointAnswer answer = co_await std::move(prompt);
    if (const auto p = answer.point()) {
        if (!p->isClose(run->last(), 1e-9)) run->addArc(*p, CommandHelpers::bulge(run->last(), run->t0(), *p));
        co_return ArcStep::stay;
    }
    const std::string keyword = answer.keyword() ? *answer.keyword() : std::string();
    const Vec2 last = run->last();
    if (keyword == "CLose") {
        run->vertices.back().bulge = CommandHelpers::bulge(last, run->t0(), run->vertices.front().p);
        co_return ArcStep::finishClosed;
    }
    if (keyword == "Line") co_return ArcStep::lineMode;
    if (keyword == "Angle") {
        Task<Editor::NumberAnswer> asking = editor.getAngle("Specify included angle", std::nullopt, std::nullopt, {}, nullptr);
        const auto angle = (co_await std::move(asking)).value();
        if (!angle || !(std::fabs(*angle) > 1e-9 && std::fabs(*angle) < kTwoPi)) co_return ArcStep::stay;
        const double bulge = std::tan(*angle / 4);
        Preview preview = [run, bulge](Vec2 cursor) { return run->previewWith(cursor, bulge); };
        const Vec2 end = co_await editor.requirePoint("Specify endpoint of arc", last, std::move(preview));
        run->addArc(end, bulge);
    } else if (keyword == "CEnter") {
        const Vec2 center = co_await editor.requirePoint("Specify center point of arc", last, nullptr);
        const double r = center.distance(last);
        if (!(r > 1e-9)) co_return ArcStep::stay;
        const double a0 = (last - center).angle();
        Preview preview = arcSweepPreview(center, r, a0);
        const Vec2 picked = co_await editor.requirePoint("Specify endpoint of arc", center, std::move(preview));
        double h = std::fmod((picked - center).angle() - a0, kTwoPi);
        if (h < 0) h += kTwoPi;
        if (h > 1e-9) run->addArc(center + Vec2::polar(r, a0 + h), std::tan(h / 4));
    } else if (keyword == "Direction") {
        Task<Editor::NumberAnswer> asking = editor.getAngle("Specify the tangent direction for the start point of arc",
                                                            last, std::nullopt, {}, nullptr);
        const auto direction = (co_await std::move(asking)).value();
        if (!direction) co_return ArcStep::stay;
        const Vec2 u = Vec2::polar(1, *direction);
        Preview preview = [run, u](Vec2 cursor) {
            return run->previewWith(cursor, CommandHelpers::bulge(run->last(), u, cursor));
        };
        const Vec2 end = co_await editor.requirePoint("Specify endpoint of the arc", last, std::move(preview));
        run->addArc(end, CommandHelpers::bulge(last, u, end));
    } else if (keyword == "Radius") {
        Task<Editor::NumberAnswer> asking = editor.getDistance("Specify radius of arc", last, std::nullopt, {}, nullptr);
        const auto radius = (co_await std::move(asking)).value();
        if (!radius || !(*radius > 0)) co_return ArcStep::stay;
        const Vec2 end = co_await editor.requirePoint("Specify endpoint of arc", last, nullptr);
        const double chord = end.distance(last);
        if (chord > 2 * *radius + 1e-9) {
            editor.print("Radius too small for this chord.");
            co_return ArcStep::stay;
        }
        // The shorter arc, counter-clockwise: a half circle at most.
        const double theta = 2 * std::asin(std::min(chord / (2 * *radius), 1.0));
        run->addArc(end, std::tan(theta / 4));
    } else if (keyword == "Second") {
        const Vec2 second = co_await editor.requirePoint("Specify second point on arc", last, nullptr);
        Preview preview = [run, second](Vec2 cursor) {
            return run->previewWith(cursor, CommandHelpers::bulge3(run->last(), second, cursor));
        };
        const Vec2 end = co_await editor.requirePoint("Specify end point of arc", second, std::move(preview));
        run->addArc(end, CommandHelpers::bulge3(last, second, end));
    } else if (keyword == "Halfwidth") {
        Task<double> asking =
            PromptHelpers::getPositive(editor, "Specify starting half-width", last, run->width / 2, true);
        run->width = 2 * co_await std::move(asking);
    } else if (keyword == "Width") {
        // Arc mode asks only the starting width.
        Task<double> asking = PromptHelpers::getPositive(editor, "Specify starting width", last, run->width, true);
        run->width = co_await std::move(asking);
    } else if (keyword == "Undo") {
        if (run->vertices.size() >= 2) {
            run->vertices.pop_back();
            run->vertices.back().bulge = 0;
            run->recomputeTangent();
        }
    } else {
        co_return ArcStep::finishOpen;  // Enter or an answer the prompt did not offer
    }
    co_return ArcStep::stay;
}

}  // namespace

Task<void> pline(Editor& editor) {
    const Vec2 start = co_await editor.requirePoint("Specify start point", std::nullopt, nullptr);
    auto run = std::make_shared<PlineRun>();
    run->vertices.push_back({start, 0});
    run->width = rememberedWidth(editor.doc());

    bool arcMode = false;
    for (;;) {
        if (arcMode) {
            const ArcStep step = co_await arcModeStep(editor, run);
            if (step == ArcStep::lineMode) arcMode = false;
            if (step == ArcStep::finishOpen || step == ArcStep::finishClosed) {
                finish(editor, *run, step == ArcStep::finishClosed);
                co_return;
            }
            continue;
        }
        Preview preview = [run](Vec2 cursor) { return run->previewWith(cursor, 0); };
        Task<Editor::PointAnswer> prompt =
            editor.getPoint("Specify next point", run->last(), lineModeKeywords(run->vertices.size()), std::move(preview));
        const Editor::PointAnswer answer = co_await std::move(prompt);
        if (const auto p = answer.point()) {
            const Vec2 last = run->last();
            if (p->isClose(last, 1e-9)) continue;
            run->appendStraight(*p);
            run->endTangent = (*p - last).normalized();
            continue;
        }
        const std::string keyword = answer.keyword() ? *answer.keyword() : std::string();
        if (keyword == "Arc") {
            arcMode = true;
        } else if (keyword == "Close") {
            finish(editor, *run, true);
            co_return;
        } else if (keyword == "Halfwidth") {
            Task<double> asking = PromptHelpers::getPositive(editor, "Specify starting half-width", run->last(),
                                                             run->width / 2, true);
            const double half = co_await std::move(asking);
            run->width = 2 * half;
        } else if (keyword == "Width") {
            Task<double> asking =
                PromptHelpers::getPositive(editor, "Specify starting width", run->last(), run->width, true);
            run->width = co_await std::move(asking);
            co_await askEndingWidth(editor, run->last(), run->width);
        } else if (keyword == "Length") {
            Task<Editor::NumberAnswer> asking =
                editor.getDistance("Specify length of line", run->last(), std::nullopt, {}, nullptr);
            const Editor::NumberAnswer length = co_await std::move(asking);
            // The new segment runs along the end tangent, which therefore stays.
            if (const auto l = length.value(); l && *l > 0)
                run->appendStraight(run->last() + run->endTangent.value_or(Vec2{1, 0}) * *l);
        } else if (keyword == "Undo") {
            if (run->vertices.size() >= 2) {
                run->vertices.pop_back();
                run->vertices.back().bulge = 0;
                run->recomputeTangent();
            } else {
                editor.print("All segments already undone.");
            }
        } else {
            finish(editor, *run, false);  // Enter or an answer the prompt did not offer
            co_return;
        }
    }
}

}  // namespace zorva::DrawCommands
