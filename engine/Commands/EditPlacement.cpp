// PASTETOPOINTS, MOVEROTATE, ROTATE2 and ALIGNREF: selections placed and
// turned in one step.
//
// PASTETOPOINTS pastes the clipboard with its base point on each picked
// point (all pastes one undo step, all pasted objects selected at the end).
// The three others gather their points and angles first and apply one
// combined transform at the end, so a cancel anywhere changes nothing:
//
//   MOVEROTATE  rotation(t, D) ∘ translation(D − B)
//   ROTATE2     rotation(t2, C2) ∘ rotation(t1, C1)
//   ALIGNREF    rotation(target − source, B)
//
// Typed angles are degrees; a picked point gives the absolute direction from
// the rotation centre.

#include "engine/Commands/EditCommands.h"

#include "engine/Commands/Editor.h"
#include "engine/Commands/ObjectEdits.h"
#include "engine/Commands/ObjectSelection.h"
#include "engine/Commands/PickHelpers.h"
#include "engine/Commands/PromptHelpers.h"
#include "engine/Drafting/DraftClipboard.h"
#include "engine/Geometry/GeometricConstraints.h"
#include "engine/Geometry/GeometryOps.h"
#include "engine/Math/Format.h"

#include <cmath>

namespace zorva::ModifyToolCommands {

namespace {

using Ids = std::vector<std::int64_t>;
using Preview = std::function<std::vector<Geometry>(Vec2)>;

constexpr std::size_t kPastePreviewLimit = 300;

double directionBetween(Vec2 from, Vec2 to) { return std::atan2(to.y - from.y, to.x - from.x); }

// A rotation angle about a centre: typed degrees, a picked point's direction
// from the centre, 0 for every other answer; cancel cancels.
Task<double> askRotationAngle(Editor& ed, std::string message, Vec2 center, Preview preview) {
    InputRequest req;
    req.message = std::move(message);
    req.kinds = {InputRequest::Kind::angle, InputRequest::Kind::point};
    req.defaultValue = fmt(0, 4);
    req.base = center;
    req.preview = std::move(preview);
    req.allowEmpty = true;
    const CommandInput answer = co_await ed.ask(std::move(req));
    if (answer.is(CommandInput::Case::cancel)) throw CommandError::cancelled();
    if (const double* v = answer.asNumber(); v && std::isfinite(*v)) co_return rad(*v);
    if (const Vec2* p = answer.asPoint()) co_return directionBetween(center, *p);
    co_return 0.0;
}

// The objects under `before`, then turned about the centre by the cursor's
// direction from it.
Preview turningPreview(Editor& ed, const Ids& ids, Vec2 center, Transform2D before) {
    Editor* editor = &ed;
    return [editor, ids, center, before](Vec2 cursor) {
        const Transform2D t = Transform2D::rotation(directionBetween(center, cursor), center) * before;
        return ObjectEdits::transformedPreview(editor->doc(), ids, t);
    };
}

void applyOnce(Editor& ed, const Ids& ids, const Transform2D& t) {
    ObjectEdits::transformObjects(ed, ids, t, false);
    ed.setSelection({});
}

bool lineOrPolyline(const Editor& ed, std::int64_t id) {
    const auto index = ed.doc().entityIndex(id);
    if (!index) return false;
    const Geometry& g = ed.doc().entities[*index].geometry;
    return g.as<LineGeom>() || g.as<PolylineGeom>();
}

// A direction from a picked line or polyline chord (running from the chord
// end nearer the pick), from two points, or (Angle) typed about the base
// point; nothing for no pick, Enter and other keywords.
Task<std::optional<double>> askDirection(Editor& ed, std::string message, std::vector<std::string> keywords, Vec2 base) {
    Editor* editor = &ed;
    PickHelpers::Filter straightOnly = [editor](std::int64_t id) { return lineOrPolyline(*editor, id); };
    Task<PickHelpers::PickAnswer> picking = PickHelpers::pickObject(ed, std::move(message), std::move(keywords), straightOnly);
    const PickHelpers::PickAnswer answer = co_await std::move(picking);
    if (const PickHelpers::Pick* pick = answer.pick()) {
        const std::optional<Entity> entity = ed.doc().entity(pick->id);
        if (!entity) co_return std::nullopt;
        const auto part = Constraints::segmentPart(entity->geometry, pick->point);
        const auto chord = part ? Constraints::segment(entity->geometry, *part) : std::nullopt;
        if (!chord) co_return std::nullopt;
        const bool fromEnd = pick->point.distance(chord->b) < pick->point.distance(chord->a);
        co_return fromEnd ? directionBetween(chord->b, chord->a) : directionBetween(chord->a, chord->b);
    }
    const std::string* keyword = answer.keywordText();
    if (keyword && *keyword == "Points") {
        Task<Vec2> firstPrompt = ed.requirePoint("Specify first point", std::nullopt, nullptr);
        const Vec2 first = co_await std::move(firstPrompt);
        Task<Vec2> secondPrompt = ed.requirePoint("Specify second point", first, nullptr);
        const Vec2 second = co_await std::move(secondPrompt);
        co_return directionBetween(first, second);
    }
    if (keyword && *keyword == "Angle") {
        InputRequest req;
        req.message = "Specify angle";
        req.kinds = {InputRequest::Kind::angle, InputRequest::Kind::point};
        req.defaultValue = fmt(0, 4);
        req.base = base;
        req.allowEmpty = true;
        const CommandInput reply = co_await ed.ask(std::move(req));
        if (reply.is(CommandInput::Case::cancel)) throw CommandError::cancelled();
        if (const double* v = reply.asNumber(); v && std::isfinite(*v)) co_return rad(*v);
        if (const Vec2* p = reply.asPoint()) co_return directionBetween(base, *p);
        if (reply.is(CommandInput::Case::enter)) co_return 0.0;
    }
    co_return std::nullopt;
}

}  // namespace

Task<void> pasteToPointsCommand(Editor& ed) {
    const std::optional<DraftClipboard> clipboard = DraftClipboard::current();
    if (!clipboard || clipboard->isEmpty()) throw CommandError::invalid("The clipboard is empty.");
    std::vector<Geometry> shapes;
    for (std::size_t i = 0; i < clipboard->entities.size() && i < kPastePreviewLimit; ++i)
        shapes.push_back(clipboard->entities[i].geometry);
    const Vec2 base = clipboard->base;
    Preview preview = [shapes, base](Vec2 cursor) {
        const Transform2D t = Transform2D::translation(cursor - base);
        std::vector<Geometry> out;
        out.reserve(shapes.size());
        for (const Geometry& g : shapes) out.push_back(GeometryOps::transform(g, t));
        return out;
    };

    std::set<std::int64_t> pasted;
    std::size_t count = 0;
    for (;;) {
        InputRequest req = PromptHelpers::promptRequest("Specify insertion point", {InputRequest::Kind::point}, {},
                                                        std::nullopt, std::nullopt, preview);
        const CommandInput answer = co_await ed.ask(std::move(req));
        if (answer.is(CommandInput::Case::cancel)) throw CommandError::cancelled();
        const Vec2* at = answer.asPoint();
        if (!at) break;
        ZorvaDocument doc = ed.doc();
        const std::vector<std::int64_t> made = clipboard->paste(doc, *at - base, doc.currentLevel);
        ed.setDoc(std::move(doc));
        pasted.insert(made.begin(), made.end());
        ++count;
    }
    ed.setSelection(std::move(pasted));
    ed.print("Pasted " + std::to_string(count) + " time(s).");
}

Task<void> moveRotateCommand(Editor& ed) {
    Task<Ids> selecting = ObjectSelection::getSelection(ed, "Select objects", nullptr);
    const Ids ids = co_await std::move(selecting);
    if (ids.empty()) co_return;
    Task<Vec2> basePrompt = ed.requirePoint("Specify base point", std::nullopt, nullptr);
    const Vec2 base = co_await std::move(basePrompt);
    Editor* editor = &ed;
    Preview movePreview = [editor, ids, base](Vec2 cursor) {
        return ObjectEdits::transformedPreview(editor->doc(), ids, Transform2D::translation(cursor - base));
    };
    Task<Vec2> destinationPrompt = ed.requirePoint("Specify destination point", base, movePreview);
    const Vec2 destination = co_await std::move(destinationPrompt);
    const Transform2D move = Transform2D::translation(destination - base);
    Task<double> anglePrompt = askRotationAngle(ed, "Specify rotation angle", destination,
                                                turningPreview(ed, ids, destination, move));
    const double angle = co_await std::move(anglePrompt);
    applyOnce(ed, ids, Transform2D::rotation(angle, destination) * move);
}

Task<void> rotate2Command(Editor& ed) {
    Task<Ids> selecting = ObjectSelection::getSelection(ed, "Select objects", nullptr);
    const Ids ids = co_await std::move(selecting);
    if (ids.empty()) co_return;
    Task<Vec2> firstCentre = ed.requirePoint("Specify first centre", std::nullopt, nullptr);
    const Vec2 c1 = co_await std::move(firstCentre);
    Task<double> firstAngle =
        askRotationAngle(ed, "Specify first rotation angle", c1, turningPreview(ed, ids, c1, Transform2D::identity));
    const double t1 = co_await std::move(firstAngle);
    const Transform2D r1 = Transform2D::rotation(t1, c1);
    Task<Vec2> secondCentre = ed.requirePoint("Specify second centre", std::nullopt, nullptr);
    const Vec2 c2 = co_await std::move(secondCentre);
    Task<double> secondAngle = askRotationAngle(ed, "Specify second rotation angle", c2, turningPreview(ed, ids, c2, r1));
    const double t2 = co_await std::move(secondAngle);
    applyOnce(ed, ids, Transform2D::rotation(t2, c2) * r1);
}

Task<void> alignRefCommand(Editor& ed) {
    Task<Ids> selecting = ObjectSelection::getSelection(ed, "Select objects", nullptr);
    const Ids ids = co_await std::move(selecting);
    if (ids.empty()) co_return;
    Task<Vec2> basePrompt = ed.requirePoint("Specify base point", std::nullopt, nullptr);
    const Vec2 base = co_await std::move(basePrompt);
    Task<std::optional<double>> sourcePrompt =
        askDirection(ed, "Select reference line (source direction)", {"Points"}, base);
    const std::optional<double> source = co_await std::move(sourcePrompt);
    if (!source) co_return;
    Task<std::optional<double>> targetPrompt =
        askDirection(ed, "Select target line (destination direction)", {"Points", "Angle"}, base);
    const std::optional<double> target = co_await std::move(targetPrompt);
    if (!target) co_return;
    const double turn = *target - *source;
    ObjectEdits::transformObjects(ed, ids, Transform2D::rotation(turn, base), false);
    double shown = std::fmod(turn, kTwoPi);
    if (shown < 0) shown += kTwoPi;
    ed.print("Rotated by " + fmt(deg(shown), 4) + "\u00b0.");
    ed.setSelection({});
}

}  // namespace zorva::ModifyToolCommands
