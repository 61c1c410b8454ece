// ARRAYPOLAR and ARRAYPATH, and the polar and path routines that ARRAY also
// runs. Each gathers its answers, offers the array to the associative-array
// routine, and otherwise places plain copies at the placements an
// associative array of the same parameters would use (AssocArray::
// transforms), so both ways put items in the same places.
//
// Polar: a full turn (|fill| within 1e-9 of 2π) steps fill/n, so no item
// lands on the first; a partial one steps fill/(n − 1), first item at 0 and
// last at the fill. Path: items at i·L/(n − 1) along an open path, i·L/n
// along a closed one; item 0 is the selection itself only when its place is
// the base point.

#include "engine/Commands/ModifyCommands.h"

#include "engine/Geometry/CommandGeometry.h"
#include "engine/Commands/Editor.h"
#include "engine/Commands/ModifyHelpers.h"
#include "engine/Commands/ObjectSelection.h"
#include "engine/Commands/PickHelpers.h"
#include "engine/Drafting/AssocArray.h"
#include "engine/Geometry/GeometryOps.h"
#include "engine/Math/Format.h"

#include <algorithm>
#include <cmath>

namespace zorva::ModifyCommands {

namespace {

using Ids = std::vector<std::int64_t>;

constexpr double kMostArrayItems = 100'000;

Task<std::int64_t> askItemCount(Editor& editor, std::string message, std::int64_t defaultValue) {
    Task<double> asking = askArrayCount(editor, std::move(message), defaultValue);
    const double n = co_await std::move(asking);
    if (!(n >= 2 && n <= kMostArrayItems)) throw CommandError::invalid("Enter 2 or more items.");
    co_return static_cast<std::int64_t>(n);
}

Task<bool> askYes(Editor& editor, std::string message) {
    Task<std::optional<std::string>> asking = editor.getKeyword(std::move(message), {"Yes", "No"}, "Yes");
    const std::optional<std::string> answer = co_await std::move(asking);
    co_return answer.value_or("Yes") == "Yes";
}

Vec2 selectionCenter(const Editor& editor, const Ids& ids) { return ModifyHelpers::selectionBounds(editor, ids).center(); }

}  // namespace

Task<void> polarArray(Editor& editor, std::vector<std::int64_t> ids) {
    Task<Vec2> centerPrompt = editor.requirePoint("Specify center point of array", std::nullopt, nullptr);
    const Vec2 center = co_await std::move(centerPrompt);
    Task<std::int64_t> countPrompt = askItemCount(editor, "Enter number of items", 6);
    const std::int64_t n = co_await std::move(countPrompt);

    // A picked fill point is measured from the last point as it stood before
    // the pick (normally the centre); the pick itself becomes the last point
    // as it is answered, which would make every picked fill zero.
    const Vec2 from = editor.lastPoint().value_or(center);
    InputRequest req;
    req.message = "Specify the angle to fill (+ = ccw, - = cw)";
    req.kinds = {InputRequest::Kind::angle, InputRequest::Kind::point};
    req.defaultValue = fmt(360, 4);
    req.allowEmpty = true;
    const CommandInput answer = co_await editor.ask(std::move(req));
    if (answer.is(CommandInput::Case::cancel)) throw CommandError::cancelled();
    double fill = 2 * kPi;
    if (const double* v = answer.asNumber()) {
        fill = rad(*v);
        if (!(std::fabs(fill) > 1e-9) || !std::isfinite(fill)) throw CommandError::invalid("Angle to fill must not be zero.");
    } else if (const Vec2* p = answer.asPoint()) {
        fill = std::atan2(p->y - from.y, p->x - from.x);
        if (!(std::fabs(fill) > 1e-9)) throw CommandError::invalid("Angle to fill must not be zero.");
    }
    Task<bool> rotatePrompt = askYes(editor, "Rotate arrayed objects?");
    const bool rotate = co_await std::move(rotatePrompt);

    ArrayParams params(ArrayParams::Kind::polar);
    params.count = n;
    params.center = center;
    params.fill = fill;
    params.rotateItems = rotate;
    params.base = selectionCenter(editor, ids);
    if (associativeArray(editor, ids, params)) {
        editor.print("Associative polar array: " + std::to_string(n) + " items.");
        co_return;
    }
    std::vector<Transform2D> placements = AssocArray::transforms(params, editor.doc());
    placements.erase(placements.begin());  // item 0 is the selection itself
    copyPlacements(editor, ids, placements);
    editor.print("Polar array: " + std::to_string(n) + " items.");
}

Task<void> pathArray(Editor& editor, std::vector<std::int64_t> ids) {
    Editor* ed = &editor;
    PickHelpers::Filter pathFilter = [ed, ids](std::int64_t id) {
        return ed->doc().entityIndex(id).has_value() && std::find(ids.begin(), ids.end(), id) == ids.end();
    };
    Task<PickHelpers::PickAnswer> picking = PickHelpers::pickObject(editor, "Select path curve", {}, pathFilter);
    const PickHelpers::PickAnswer picked = co_await std::move(picking);
    const PickHelpers::Pick* pick = picked.pick();
    if (!pick || !editor.doc().entityIndex(pick->id)) co_return;
    const std::int64_t pathId = pick->id;

    Task<std::int64_t> countPrompt = askItemCount(editor, "Enter number of items along path", 5);
    const std::int64_t n = co_await std::move(countPrompt);
    InputRequest req;
    req.message = "Specify base point (Enter for selection center)";
    req.kinds = {InputRequest::Kind::point};
    req.allowEmpty = true;
    const CommandInput answer = co_await editor.ask(std::move(req));
    if (answer.is(CommandInput::Case::cancel)) throw CommandError::cancelled();
    const Vec2 base = answer.asPoint() ? *answer.asPoint() : selectionCenter(editor, ids);
    Task<bool> alignPrompt = askYes(editor, "Align arrayed items with the path?");
    const bool align = co_await std::move(alignPrompt);

    const std::optional<Entity> path = editor.doc().entity(pathId);
    if (!path) co_return;
    const auto runs = GeometryOps::tessellate(path->geometry, &editor.doc(), 0);
    if (runs.empty() || runs.front().size() < 2) co_return;

    ArrayParams params(ArrayParams::Kind::path);
    params.count = n;
    params.base = base;
    params.path = pathId;
    params.align = align;
    if (associativeArray(editor, ids, params)) {
        editor.print("Associative path array: " + std::to_string(n) + " items.");
        co_return;
    }
    std::vector<Transform2D> placements = AssocArray::transforms(params, editor.doc());
    // Item 0 is the selection itself when it already stands at the path's
    // start (its turn is then zero too); otherwise every item is a copy.
    const Transform2D& first = placements.front();
    if (std::fabs(first.tx) <= 1e-9 && std::fabs(first.ty) <= 1e-9) placements.erase(placements.begin());
    copyPlacements(editor, ids, placements);
    editor.print("Path array: " + std::to_string(n) + " items.");
}

Task<void> arrayPolarCommand(Editor& editor) {
    Task<Ids> selecting = ObjectSelection::getSelection(editor, "Select objects", nullptr);
    const Ids ids = co_await std::move(selecting);
    if (ids.empty()) co_return;
    Task<void> routine = polarArray(editor, ids);
    co_await std::move(routine);
    editor.setSelection({});
}

Task<void> arrayPathCommand(Editor& editor) {
    Task<Ids> selecting = ObjectSelection::getSelection(editor, "Select objects", nullptr);
    const Ids ids = co_await std::move(selecting);
    if (ids.empty()) co_return;
    Task<void> routine = pathArray(editor, ids);
    co_await std::move(routine);
    editor.setSelection({});
}

}  // namespace zorva::ModifyCommands
