// PLINE: one polyline of constant width, collected in a working list and
// added as a single entity when the run finishes. Nothing reaches the
// document before then, so a cancelled run leaves the drawing untouched.
// The width is remembered from run to run in PLINEWID.

#include "engine/Commands/DrawCommands.h"

#include "engine/Commands/Editor.h"
#include "engine/Commands/ObjectEdits.h"
#include "engine/Commands/PromptHelpers.h"
#include "engine/Drafting/NumberInput.h"
#include "engine/Geometry/CommandGeometry.h"
#include "engine/Math/Format.h"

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
double rememberedWidth(const ZorvaDocument& doc) {
    const auto text = doc.variable("PLINEWID");
    const auto value = text ? InputParser::readDecimal(*text) : std::nullopt;
    return value && *value > 0 ? *value : 0;
}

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

}  // namespace

Task<void> pline(Editor& editor) {
    const Vec2 start = co_await editor.requirePoint("Specify start point", std::nullopt, nullptr);
    auto run = std::make_shared<PlineRun>();
    run->vertices.push_back({start, 0});
    run->width = rememberedWidth(editor.doc());

    for (;;) {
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
            editor.print("Arc mode is not available yet.");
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
