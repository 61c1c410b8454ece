#include "engine/Commands/PointModifiers.h"
#include "engine/Commands/SnapOverrides.h"

#include "engine/Commands/EditorServices.h"
#include "engine/Commands/InputParser.h"
#include "engine/Commands/PickHelpers.h"
#include "engine/Geometry/CurveMath.h"
#include "engine/Geometry/Intersections.h"
#include "engine/Geometry/Snap.h"
#include "engine/Math/TextCase.h"

namespace zorva::PointModifiers {

namespace {

using Kind = InputRequest::Kind;

// Modifiers now being resolved; a sub-prompt may itself take a modifier.
int nesting = 0;

struct NestingGuard {
    NestingGuard() { ++nesting; }
    ~NestingGuard() { --nesting; }
    NestingGuard(const NestingGuard&) = delete;
    NestingGuard& operator=(const NestingGuard&) = delete;
};

// One sub-prompt: an ordinary point prompt, so it takes every point form,
// further modifiers and snap overrides. Anything but a point gives none.
Task<std::optional<Vec2>> pt(Editor& editor, std::string message, std::optional<Vec2> base) {
    InputRequest r;
    r.message = std::move(message);
    r.kinds = {Kind::point};
    r.base = base;
    r.allowEmpty = true;
    CommandInput answer = co_await editor.ask(std::move(r));
    const Vec2* p = answer.asPoint();
    if (!p) co_return std::nullopt;
    co_return *p;
}

CommandInput answerPoint(Editor& editor, Vec2 p) {
    editor.setLastPoint(p);
    return CommandInput::point(p);
}

std::optional<std::int64_t> pickEntity(Editor& editor, Vec2 at, std::optional<std::int64_t> except) {
    const ZorvaDocument& doc = editor.doc();
    // Building elements are no candidates: only curves intersect.
    const PickHelpers::Filter accept = [&](std::int64_t id) { return id != except && doc.entity(id).has_value(); };
    return PickHelpers::pickFiltered(editor, at, accept, std::nullopt);
}

Task<CommandInput> intersectionOf(Editor& editor) {
    std::optional<Vec2> p1 = co_await pt(editor, "First object for intersection", std::nullopt);
    if (!p1) co_return CommandInput::enter();
    const std::optional<std::int64_t> first = pickEntity(editor, *p1, std::nullopt);
    const std::optional<Entity> a = first ? editor.doc().entity(*first) : std::nullopt;
    if (!a) {
        editor.print("No object found.");
        co_return CommandInput::enter();
    }
    std::optional<Vec2> p2 = co_await pt(editor, "Second object for intersection", std::nullopt);
    if (!p2) co_return CommandInput::enter();
    const std::optional<std::int64_t> second = pickEntity(editor, *p2, first);
    const std::optional<Entity> b = second ? editor.doc().entity(*second) : std::nullopt;
    if (!b) {
        editor.print("No second object found.");
        co_return CommandInput::enter();
    }
    auto meet = intersectionNear(a->geometry, b->geometry, editor.doc(), *p2);
    if (!meet) {
        editor.print("The objects do not intersect.");
        co_return CommandInput::enter();
    }
    co_return answerPoint(editor, *meet);
}

Task<CommandInput> restricted(Editor& editor, bool horizontal, InputRequest request) {
    std::optional<Vec2> reference = editor.relativeZeroLock ? editor.relativeZeroLock : editor.storedLastPoint;
    if (!reference) reference = request.base;
    if (!reference) {
        editor.print("No last point to restrict from.");
        CommandInput again = co_await editor.ask(std::move(request));
        co_return again;
    }
    const Vec2 ref = *reference;
    std::string message = horizontal ? "(horizontal from last point)" : "(vertical from last point)";
    std::optional<Vec2> p = co_await pt(editor, std::move(message), ref);
    if (!p) co_return CommandInput::enter();
    co_return answerPoint(editor, horizontal ? Vec2{p->x, ref.y} : Vec2{ref.x, p->y});
}

// ".X" takes x from the first point and y from the second, ".Y" the reverse;
// the three-dimensional filters have only one plan point to give.
Task<CommandInput> filtered(Editor& editor, std::string word) {
    std::optional<Vec2> first = co_await pt(editor, TextCase::lower(word) + " of", std::nullopt);
    if (!first) co_return CommandInput::enter();
    if (word != ".X" && word != ".Y") co_return answerPoint(editor, *first);
    std::string need = word == ".X" ? "(need Y)" : "(need X)";
    std::optional<Vec2> second = co_await pt(editor, std::move(need), std::nullopt);
    if (!second) co_return CommandInput::enter();
    const Vec2 p = word == ".X" ? Vec2{first->x, second->y} : Vec2{second->x, first->y};
    co_return answerPoint(editor, p);
}

}  // namespace

std::optional<Vec2> intersectionNear(const Geometry& first, const Geometry& second, const ZorvaDocument& doc,
                                     Vec2 near) {
    // Within 1e-7 two crossings are one: the tolerance the curve solver
    // itself merges hits with.
    constexpr double same = 1e-7;
    std::vector<Vec2> found;
    const auto pathsA = CurvePath::all(first, &doc, 0), pathsB = CurvePath::all(second, &doc, 0);
    for (const auto& a : pathsA)
        for (const auto& b : pathsB)
            for (const PathHit& hit : CurveMath::intersect(a, b, false, false)) found.push_back(hit.p);
    found = CurveMath::dedupe(found, same);
    if (found.empty()) {
        auto extendable = [](const CurvePath& p) {
            return p.kind == CurvePath::Kind::line || p.kind == CurvePath::Kind::arc;
        };
        const auto extA = Intersections::paths(first, &doc, true), extB = Intersections::paths(second, &doc, true);
        for (const auto& a : extA)
            for (const auto& b : extB)
                for (const PathHit& hit : CurveMath::intersect(a, b, extendable(a), extendable(b)))
                    found.push_back(hit.p);
        found = CurveMath::dedupe(found, same);
    }
    std::optional<Vec2> best;
    for (Vec2 p : found)
        if (!best || p.distance(near) < best->distance(near)) best = p;
    return best;
}

Task<CommandInput> resolvePointModifier(Editor& editor, std::string modifier, InputRequest request) {
    NestingGuard guard;
    if (nesting > maxNesting) co_return CommandInput::enter();

    if (modifier.starts_with("SNAP:")) {
        CommandInput snapped = co_await SnapOverrides::resolve(editor, modifier.substr(5), std::move(request));
        co_return snapped;
    }
    if (modifier == "FROM") {
        std::optional<Vec2> base = co_await pt(editor, "Base point", std::nullopt);
        if (!base) co_return CommandInput::enter();
        // Stored first, so "@50,0" at the offset prompt is measured from it.
        editor.setLastPoint(*base);
        std::optional<Vec2> offset = co_await pt(editor, "<Offset>", *base);
        if (!offset) co_return CommandInput::enter();
        co_return answerPoint(editor, *offset);
    }
    if (modifier == "M2P") {
        std::optional<Vec2> first = co_await pt(editor, "First point of mid", std::nullopt);
        if (!first) co_return CommandInput::enter();
        std::optional<Vec2> second = co_await pt(editor, "Second point of mid", *first);
        if (!second) co_return CommandInput::enter();
        co_return answerPoint(editor, *first + (*second - *first) * 0.5);
    }
    if (modifier == "TT") {
        std::optional<Vec2> tracked = co_await pt(editor, "Specify temporary OTRACK point", std::nullopt);
        if (!tracked) co_return CommandInput::enter();
        editor.setLastPoint(*tracked);
        CommandInput again = co_await editor.ask(std::move(request));
        co_return again;
    }
    if (modifier == "INTOF") {
        CommandInput meet = co_await intersectionOf(editor);
        co_return meet;
    }
    if (modifier == "RH" || modifier == "RV") {
        CommandInput p = co_await restricted(editor, modifier == "RH", std::move(request));
        co_return p;
    }
    if (modifier == ".X" || modifier == ".Y" || modifier == ".XY" || modifier == ".XZ" || modifier == ".YZ" ||
        modifier == ".Z") {
        CommandInput p = co_await filtered(editor, modifier);
        co_return p;
    }
    // A word this editor does not know: the prompt is asked again.
    CommandInput again = co_await editor.ask(std::move(request));
    co_return again;
}

void installEditorServices() { editorServices().resolvePointModifier = resolvePointModifier; }

namespace {
// Any program that links the modifiers gets them in the editor.
[[maybe_unused]] const bool installed = (installEditorServices(), true);
}  // namespace

}  // namespace zorva::PointModifiers
