// MIRROR and ALIGN: one transform built from picked points.
//
// MIRROR reflects about the line through two points, adding mirrored copies
// unless the sources are to be erased, in which case they are mirrored in
// place (same ids). ALIGN moves by one point pair; a second pair also turns
// (and on request scales) so that S1→S2 lies along D1→D2; a third pair whose
// turning sense differs from the destination's mirrors first:
//
//     t(p) = D1 + s·R(θ)·(M(p) − S1),  M the reflection in S1S2 when mirrored
//
// Neither reads or writes a drawing variable.

#include "engine/Commands/ModifyCommands.h"

#include "engine/Commands/Editor.h"
#include "engine/Commands/ObjectEdits.h"
#include "engine/Commands/ObjectSelection.h"

#include <cmath>

namespace zorva::ModifyCommands {

namespace {

using Ids = std::vector<std::int64_t>;

constexpr double kCoincident = 1e-9;

// A point prompt without keywords, default, base or preview that ends the
// command as cancelled on any other answer.
Task<Vec2> requiredPlainPoint(Editor& editor, std::string message) {
    InputRequest req;
    req.message = std::move(message);
    req.kinds = {InputRequest::Kind::point};
    req.allowEmpty = true;
    const CommandInput answer = co_await editor.ask(std::move(req));
    if (const Vec2* p = answer.asPoint()) co_return *p;
    throw CommandError::cancelled();
}

// Optional source point: a point, or nothing for every answer but cancel.
Task<std::optional<Vec2>> optionalPoint(Editor& editor, std::string message) {
    InputRequest req;
    req.message = std::move(message);
    req.kinds = {InputRequest::Kind::point};
    req.allowEmpty = true;
    const CommandInput answer = co_await editor.ask(std::move(req));
    if (answer.is(CommandInput::Case::cancel)) throw CommandError::cancelled();
    if (const Vec2* p = answer.asPoint()) co_return *p;
    co_return std::nullopt;
}

double crossOf(Vec2 u, Vec2 v) { return u.x * v.y - u.y * v.x; }

}  // namespace

Task<void> mirrorCommand(Editor& editor) {
    Task<Ids> selecting = ObjectSelection::getSelection(editor, "Select objects", nullptr);
    const Ids ids = co_await std::move(selecting);
    if (ids.empty()) co_return;
    Task<Vec2> firstPrompt = requiredPlainPoint(editor, "Specify first point of mirror line");
    const Vec2 first = co_await std::move(firstPrompt);

    Editor* ed = &editor;
    auto preview = [ed, ids, first](Vec2 cursor) {
        if (!(first.distance(cursor) > kCoincident)) return std::vector<Geometry>{};
        return ObjectEdits::transformedPreview(ed->doc(), ids, Transform2D::mirror(first, cursor));
    };
    Task<Vec2> secondPrompt = editor.requirePoint("Specify second point of mirror line", first, preview);
    const Vec2 second = co_await std::move(secondPrompt);
    if (!(first.distance(second) > kCoincident)) throw CommandError::invalid("Mirror line points coincide.");

    Task<std::optional<std::string>> erasePrompt = editor.getKeyword("Erase source objects?", {"Yes", "No"}, "No");
    const std::optional<std::string> erase = co_await std::move(erasePrompt);
    ObjectEdits::transformObjects(editor, ids, Transform2D::mirror(first, second), erase != "Yes");
    editor.setSelection({});
}

Task<void> alignCommand(Editor& editor) {
    Task<Ids> selecting = ObjectSelection::getSelection(editor, "Select objects", nullptr);
    const Ids ids = co_await std::move(selecting);
    if (ids.empty()) co_return;

    Task<Vec2> s1Prompt = requiredPlainPoint(editor, "Specify first source point");
    const Vec2 s1 = co_await std::move(s1Prompt);
    Task<Vec2> d1Prompt = editor.requirePoint("Specify first destination point", s1, nullptr);
    const Vec2 d1 = co_await std::move(d1Prompt);

    Transform2D t = Transform2D::translation(d1 - s1);
    Task<std::optional<Vec2>> s2Prompt = optionalPoint(editor, "Specify second source point (Enter for move only)");
    const std::optional<Vec2> s2 = co_await std::move(s2Prompt);
    if (s2) {
        Task<Vec2> d2Prompt = editor.requirePoint("Specify second destination point", *s2, nullptr);
        const Vec2 d2 = co_await std::move(d2Prompt);

        bool mirrored = false;
        Task<std::optional<Vec2>> s3Prompt = optionalPoint(editor, "Specify third source point or <continue>");
        const std::optional<Vec2> s3 = co_await std::move(s3Prompt);
        if (s3) {
            Task<Vec2> d3Prompt = editor.requirePoint("Specify third destination point", *s3, nullptr);
            const Vec2 d3 = co_await std::move(d3Prompt);
            // Opposite turning senses of the two triples; a triple on one
            // line (product 0) never mirrors.
            mirrored = crossOf(*s2 - s1, *s3 - s1) * crossOf(d2 - d1, d3 - d1) < 0;
        }
        Task<std::optional<std::string>> scalePrompt =
            editor.getKeyword("Scale objects based on alignment points?", {"Yes", "No"}, "No");
        const std::optional<std::string> scaleAnswer = co_await std::move(scalePrompt);

        const double theta = std::atan2(d2.y - d1.y, d2.x - d1.x) - std::atan2(s2->y - s1.y, s2->x - s1.x);
        const double sourceLength = s1.distance(*s2);
        const bool apart = sourceLength > kCoincident;
        const double s = scaleAnswer == "Yes" && apart ? d1.distance(d2) / sourceLength : 1;
        t = Transform2D::translation(d1) * Transform2D::rotation(theta, {0, 0}) * Transform2D::scale(s, s, {0, 0}) *
            Transform2D::translation(Vec2{0, 0} - s1);
        if (mirrored && apart) t = t * Transform2D::mirror(s1, *s2);
    }
    ObjectEdits::transformObjects(editor, ids, t, false);
    editor.setSelection({});
}

}  // namespace zorva::ModifyCommands
