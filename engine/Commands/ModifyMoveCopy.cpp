// MOVE and COPY: a selection is placed by a base point and a second point (or
// a displacement read from the origin), optionally turned by quarter turns
// while it is dragged. MOVE changes the objects in place; COPY keeps placing
// copies of the original selection until the user leaves, can place a row of
// evenly spaced copies ("Array"), and can take back its placements one by one
// ("Undo"). However many placements a run makes, it is one undo step.

#include "engine/Commands/ModifyCommands.h"

#include "engine/Commands/Editor.h"
#include "engine/Commands/ModifyHelpers.h"
#include "engine/Commands/RotatableDrag.h"
#include "engine/Commands/ObjectEdits.h"
#include "engine/Commands/ObjectSelection.h"

#include <cmath>
#include <set>

namespace zorva::ModifyCommands {

namespace {

using RotatableDrag::dragTransform;
using Ids = std::vector<std::int64_t>;

constexpr std::int64_t kDefaultArrayItems = 3;
constexpr std::int64_t kMaxArrayItems = 10000;

// The selected objects dragged from the base point to the cursor.
RotatableDrag::DragPreview dragPreview(Editor& editor, const Ids& ids, Vec2 base) {
    Editor* ed = &editor;
    return [ed, ids, base](Vec2 cursor, double rotation) {
        return ObjectEdits::transformedPreview(ed->doc(), ids, dragTransform(base, cursor, rotation));
    };
}

// The selected objects moved by the cursor read as a vector from the origin.
std::function<std::vector<Geometry>(Vec2)> displacementPreview(Editor& editor, const Ids& ids) {
    Editor* ed = &editor;
    return [ed, ids](Vec2 cursor) {
        return ObjectEdits::transformedPreview(ed->doc(), ids, Transform2D::translation(cursor));
    };
}

// What "Specify base point" gave: a point, the Displacement keyword, or an
// answer that ends the command quietly. Cancel throws.
struct BaseAnswer {
    std::optional<Vec2> point;
    bool displacement = false;
};

Task<BaseAnswer> askBasePoint(Editor& editor) {
    InputRequest req;
    req.message = "Specify base point";
    req.kinds = {InputRequest::Kind::point, InputRequest::Kind::keyword};
    req.keywords = {"Displacement"};
    req.allowEmpty = true;
    CommandInput answer = co_await editor.ask(std::move(req));
    if (answer.is(CommandInput::Case::cancel)) throw CommandError::cancelled();
    if (const Vec2* p = answer.asPoint()) co_return BaseAnswer{*p, false};
    if (answer.asKeyword()) co_return BaseAnswer{std::nullopt, true};
    co_return BaseAnswer{};
}

// "Specify displacement": anything but a point cancels the command.
Task<Vec2> askDisplacement(Editor& editor, std::function<std::vector<Geometry>(Vec2)> preview) {
    std::string message = "Specify displacement";
    Task<Vec2> prompt = editor.requirePoint(std::move(message), Vec2{0, 0}, std::move(preview));
    co_return co_await std::move(prompt);
}

// The number of items of a linear array: a typed number cut towards zero,
// Enter or any other answer the default. A number outside the 64-bit range
// counts as too many, so it is refused rather than replaced by the default.
Task<std::optional<std::int64_t>> askArrayItems(Editor& editor) {
    InputRequest req;
    req.message = "Enter number of items to array";
    req.kinds = {InputRequest::Kind::integer};
    req.defaultValue = std::to_string(kDefaultArrayItems);
    req.allowEmpty = true;
    CommandInput answer = co_await editor.ask(std::move(req));
    if (answer.is(CommandInput::Case::cancel)) throw CommandError::cancelled();
    const double* typed = answer.asNumber();
    if (!typed) co_return kDefaultArrayItems;
    const double n = std::trunc(*typed);
    if (!(n >= -kMaxArrayItems - 1 && n <= kMaxArrayItems + 1)) co_return std::nullopt;
    co_return static_cast<std::int64_t>(n);
}

// One placement of COPY's array: n - 1 copies along a step. Returns the ids of
// every copy made (an empty list when the user gave up on the way).
Task<Ids> copyArray(Editor& editor, Ids ids, Vec2 base) {
    Task<std::optional<std::int64_t>> itemsPrompt = askArrayItems(editor);
    std::optional<std::int64_t> items = co_await std::move(itemsPrompt);
    if (!items || *items < 2 || *items > kMaxArrayItems) {
        editor.print("Enter 2 or more items.");
        co_return Ids{};
    }
    const std::int64_t n = *items;
    std::string message = "Specify second point";
    Task<Editor::PointAnswer> stepPrompt = editor.getPoint(message, base, {"Fit"}, nullptr);
    Editor::PointAnswer answer = co_await std::move(stepPrompt);
    Vec2 step;
    if (auto p = answer.point()) {
        step = *p - base;
    } else if (answer.keyword()) {
        // Fit: the last copy lands on the point given.
        Task<Editor::PointAnswer> fitPrompt = editor.getPoint(message, base, {}, nullptr);
        Editor::PointAnswer fit = co_await std::move(fitPrompt);
        auto q = fit.point();
        if (!q) co_return Ids{};
        step = (*q - base) / double(n - 1);
    } else {
        co_return Ids{};
    }
    Ids made;
    for (std::int64_t i = 1; i < n; ++i) {
        Ids copies = ObjectEdits::transformObjects(editor, ids, Transform2D::translation(step * double(i)), true);
        made.insert(made.end(), copies.begin(), copies.end());
    }
    co_return made;
}

}  // namespace

Task<void> moveCommand(Editor& editor) {
    Task<Ids> selecting = ObjectSelection::getSelection(editor, "Select objects", nullptr);
    Ids ids = co_await std::move(selecting);
    if (ids.empty()) co_return;

    Task<BaseAnswer> basePrompt = askBasePoint(editor);
    BaseAnswer base = co_await std::move(basePrompt);
    Transform2D t;
    if (base.point) {
        const Vec2 p1 = *base.point;
        std::string message = "Specify second point or <use first point as displacement>";
        RotatableDrag::DragPreview preview = dragPreview(editor, ids, p1);
        Task<RotatableDrag::RotatablePoint> prompt =
            RotatableDrag::getRotatablePoint(editor, message, p1, {}, 0, std::move(preview));
        RotatableDrag::RotatablePoint second = co_await std::move(prompt);
        if (auto p2 = second.answer.point())
            t = dragTransform(p1, *p2, second.rotation);
        else
            t = Transform2D::translation(p1);  // the base point read as a displacement
    } else if (base.displacement) {
        Task<Vec2> displacement = askDisplacement(editor, displacementPreview(editor, ids));
        Vec2 by = co_await std::move(displacement);
        t = Transform2D::translation(by);
    } else {
        co_return;
    }

    ObjectEdits::transformObjects(editor, ids, t, false);
    editor.setSelection({});
    editor.print(std::to_string(ids.size()) + " object(s) moved.");
}

Task<void> copyCommand(Editor& editor) {
    Task<Ids> selecting = ObjectSelection::getSelection(editor, "Select objects", nullptr);
    Ids ids = co_await std::move(selecting);
    if (ids.empty()) co_return;

    Task<BaseAnswer> basePrompt = askBasePoint(editor);
    BaseAnswer base = co_await std::move(basePrompt);
    if (base.displacement) {
        Task<Vec2> displacement = askDisplacement(editor, nullptr);
        Vec2 by = co_await std::move(displacement);
        ObjectEdits::transformObjects(editor, ids, Transform2D::translation(by), true);
        editor.setSelection({});
        co_return;
    }
    if (!base.point) co_return;
    const Vec2 p1 = *base.point;

    // Each placement's copies, newest last, for the in-command Undo.
    std::vector<Ids> groups;
    for (;;) {
        std::vector<std::string> keywords{"Array"};
        if (!groups.empty()) keywords = {"Array", "Exit", "Undo"};
        std::string message = "Specify second point";
        RotatableDrag::DragPreview preview = dragPreview(editor, ids, p1);
        Task<RotatableDrag::RotatablePoint> prompt =
            RotatableDrag::getRotatablePoint(editor, message, p1, std::move(keywords), 0, std::move(preview));
        RotatableDrag::RotatablePoint placed = co_await std::move(prompt);

        if (auto p2 = placed.answer.point()) {
            // Always from the original selection, never from an earlier copy.
            groups.push_back(ObjectEdits::transformObjects(editor, ids, dragTransform(p1, *p2, placed.rotation), true));
            continue;
        }
        const std::string* keyword = placed.answer.keyword();
        if (keyword && *keyword == "Array") {
            Task<Ids> arrayPlacement = copyArray(editor, ids, p1);
            Ids made = co_await std::move(arrayPlacement);
            if (!made.empty()) groups.push_back(std::move(made));
            continue;
        }
        if (keyword && *keyword == "Undo") {
            if (!groups.empty()) {
                const std::set<std::int64_t> last(groups.back().begin(), groups.back().end());
                groups.pop_back();
                editor.editDoc([&](ZorvaDocument& d) { d.remove(last); });
            }
            continue;
        }
        break;  // Exit, Enter or any other answer
    }
    editor.setSelection({});
}

}  // namespace zorva::ModifyCommands
