// ROTATE and SCALE: a selection turned or scaled about a base point, in place
// or as a copy ("Copy" may be typed any number of times before the value).
//
// ROTATE takes a typed angle (degrees), the direction from the base point to
// a picked point, the last angle (Enter; "ROTATEANG", 0 when missing), or a
// new angle less a reference angle. The angle is stored before the objects
// move, an angle of 0 included. SCALE takes a typed factor, the distance to a
// picked point, or a new length over a reference length; it remembers
// nothing. A factor must be finite and above 1e-12.

#include "engine/Commands/ModifyCommands.h"

#include "engine/Commands/Editor.h"
#include "engine/Commands/ModifyHelpers.h"
#include "engine/Commands/ObjectEdits.h"
#include "engine/Commands/ObjectSelection.h"
#include "engine/Commands/PromptHelpers.h"
#include "engine/Math/Format.h"

#include <cmath>

namespace zorva::ModifyCommands {

namespace {

using Ids = std::vector<std::int64_t>;
using Kind = InputRequest::Kind;

constexpr double kSmallestFactor = 1e-12;
constexpr double kSmallestPreviewFactor = 1e-9;

double directionFrom(Vec2 base, Vec2 p) { return std::atan2(p.y - base.y, p.x - base.x); }

// The selection turned about the base point by the cursor's direction, less
// the reference angle.
std::function<std::vector<Geometry>(Vec2)> rotationPreview(Editor& editor, const Ids& ids, Vec2 base,
                                                           double reference) {
    Editor* ed = &editor;
    return [ed, ids, base, reference](Vec2 cursor) {
        const Transform2D t = Transform2D::rotation(directionFrom(base, cursor) - reference, base);
        return ObjectEdits::transformedPreview(ed->doc(), ids, t);
    };
}

std::function<std::vector<Geometry>(Vec2)> scalePreview(Editor& editor, const Ids& ids, Vec2 base) {
    Editor* ed = &editor;
    return [ed, ids, base](Vec2 cursor) {
        const double f = base.distance(cursor);
        if (!(f > kSmallestPreviewFactor)) return std::vector<Geometry>{};
        return ObjectEdits::transformedPreview(ed->doc(), ids, Transform2D::scale(f, f, base));
    };
}

// An angle answer in radians: a typed number is degrees, a point gives its
// direction from the base point. Nothing for every other answer.
std::optional<double> angleOf(const CommandInput& answer, Vec2 base) {
    if (const double* v = answer.asNumber(); v && std::isfinite(*v)) return rad(*v);
    if (const Vec2* p = answer.asPoint()) return directionFrom(base, *p);
    return std::nullopt;
}

// ROTATEANG stored, then the turn (or the turned copies).
void applyRotation(Editor& editor, const Ids& ids, Vec2 base, double angle, bool copy) {
    ModifyHelpers::storeNumberVariable(editor, "ROTATEANG", deg(angle));
    ObjectEdits::transformObjects(editor, ids, Transform2D::rotation(angle, base), copy);
    editor.setSelection({});
}

void applyScale(Editor& editor, const Ids& ids, Vec2 base, double factor, bool copy) {
    ObjectEdits::transformObjects(editor, ids, Transform2D::scale(factor, factor, base), copy);
    editor.setSelection({});
}

void checkFactor(double factor) {
    if (!std::isfinite(factor) || !(factor > kSmallestFactor))
        throw CommandError::invalid("Scale factor must be positive.");
}

}  // namespace

Task<void> rotateCommand(Editor& editor) {
    Task<Ids> selecting = ObjectSelection::getSelection(editor, "Select objects", nullptr);
    const Ids ids = co_await std::move(selecting);
    if (ids.empty()) co_return;
    Task<Vec2> basePrompt = editor.requirePoint("Specify base point", std::nullopt, nullptr);
    const Vec2 base = co_await std::move(basePrompt);
    const double last = rad(ModifyHelpers::numberVariable(editor.doc(), "ROTATEANG").value_or(0));

    bool copy = false;
    for (;;) {
        InputRequest req = PromptHelpers::promptRequest(
            "Specify rotation angle", {Kind::angle, Kind::point, Kind::keyword}, {"Copy", "Reference"},
            fmt(deg(last), 4), base, rotationPreview(editor, ids, base, 0));
        const CommandInput answer = co_await editor.ask(std::move(req));
        if (answer.is(CommandInput::Case::cancel)) throw CommandError::cancelled();
        if (auto angle = angleOf(answer, base)) {
            applyRotation(editor, ids, base, *angle, copy);
            co_return;
        }
        if (answer.is(CommandInput::Case::enter)) {
            applyRotation(editor, ids, base, last, copy);
            co_return;
        }
        const std::string* keyword = answer.asKeyword();
        if (keyword && *keyword == "Copy") {
            editor.print("Rotating a copy of the selected objects.");
            copy = true;
            continue;
        }
        if (keyword && *keyword == "Reference") break;
        co_return;  // another keyword, text or a selection
    }

    // The reference angle is measured from the base point: one point fixes it.
    InputRequest refReq = PromptHelpers::promptRequest("Specify the reference angle", {Kind::angle, Kind::point}, {},
                                                       fmt(0, 4), base, nullptr);
    const CommandInput refAnswer = co_await editor.ask(std::move(refReq));
    if (refAnswer.is(CommandInput::Case::cancel)) throw CommandError::cancelled();
    const double reference = angleOf(refAnswer, base).value_or(0);

    InputRequest newReq =
        PromptHelpers::promptRequest("Specify the new angle", {Kind::angle, Kind::point}, {}, std::nullopt, base,
                                     rotationPreview(editor, ids, base, reference));
    const CommandInput newAnswer = co_await editor.ask(std::move(newReq));
    if (newAnswer.is(CommandInput::Case::cancel)) throw CommandError::cancelled();
    const double target = angleOf(newAnswer, base).value_or(reference);
    applyRotation(editor, ids, base, target - reference, copy);
}

Task<void> scaleCommand(Editor& editor) {
    Task<Ids> selecting = ObjectSelection::getSelection(editor, "Select objects", nullptr);
    const Ids ids = co_await std::move(selecting);
    if (ids.empty()) co_return;
    Task<Vec2> basePrompt = editor.requirePoint("Specify base point", std::nullopt, nullptr);
    const Vec2 base = co_await std::move(basePrompt);

    bool copy = false;
    for (;;) {
        InputRequest req =
            PromptHelpers::promptRequest("Specify scale factor", {Kind::distance, Kind::point, Kind::keyword},
                                         {"Copy", "Reference"}, fmt(1, 4), base, scalePreview(editor, ids, base));
        const CommandInput answer = co_await editor.ask(std::move(req));
        if (answer.is(CommandInput::Case::cancel)) throw CommandError::cancelled();
        if (const double* v = answer.asNumber()) {
            checkFactor(*v);
            applyScale(editor, ids, base, *v, copy);
            co_return;
        }
        if (const Vec2* p = answer.asPoint()) {
            const double factor = base.distance(*p);
            checkFactor(factor);
            applyScale(editor, ids, base, factor, copy);
            co_return;
        }
        if (answer.is(CommandInput::Case::enter)) {
            applyScale(editor, ids, base, 1, copy);
            co_return;
        }
        const std::string* keyword = answer.asKeyword();
        if (keyword && *keyword == "Copy") {
            copy = true;
            continue;
        }
        if (keyword && *keyword == "Reference") break;
        co_return;
    }

    Task<double> referencePrompt =
        PromptHelpers::getPositive(editor, "Specify reference length", std::nullopt, 1, false);
    const double reference = co_await std::move(referencePrompt);
    Task<double> newPrompt = PromptHelpers::getPositive(editor, "Specify new length", base, reference, false);
    const double length = co_await std::move(newPrompt);
    const double factor = length / reference;
    checkFactor(factor);
    applyScale(editor, ids, base, factor, copy);
}

}  // namespace zorva::ModifyCommands
