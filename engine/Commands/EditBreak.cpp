// BREAK and BREAKATPOINT: the kernel's break of one picked curve between two
// points (or at one point, splitting it), written back so that the first
// piece keeps the entity's id and every further piece is a new entity with
// its properties. An open curve broken from its start past its end leaves
// nothing, and the entity goes.

#include "engine/Commands/EditCommands.h"

#include "engine/Commands/Editor.h"
#include "engine/Commands/ModifyHelpers.h"
#include "engine/Commands/PickHelpers.h"
#include "engine/Geometry/Modify.h"

namespace zorva::ModifyCommands {

namespace {

// The picked entity as it stood at the pick; nothing for no pick.
Task<std::optional<std::pair<Entity, Vec2>>> pickEntityToBreak(Editor& ed) {
    Task<PickHelpers::PickAnswer> picking = PickHelpers::pickObject(ed, "Select object", {}, EditSupport::entityFilter(ed));
    const PickHelpers::PickAnswer answer = co_await std::move(picking);
    const PickHelpers::Pick* pick = answer.pick();
    if (!pick) co_return std::nullopt;
    std::optional<Entity> entity = ed.doc().entity(pick->id);
    if (!entity) co_return std::nullopt;
    co_return std::make_pair(std::move(*entity), pick->point);
}

void breakEntity(Editor& ed, const Entity& entity, Vec2 first, Vec2 second, const std::string& failure) {
    const auto pieces = Modify::breakAt(entity.geometry, first, second);
    if (!pieces || !ModifyHelpers::allFinite(*pieces)) throw CommandError::invalid(failure);
    ModifyHelpers::replaceEntity(ed, entity.id, *pieces);
}

}  // namespace

Task<void> breakCommand(Editor& ed) {
    Task<std::optional<std::pair<Entity, Vec2>>> picking = pickEntityToBreak(ed);
    const std::optional<std::pair<Entity, Vec2>> picked = co_await std::move(picking);
    if (!picked) co_return;
    const Entity& entity = picked->first;
    const Vec2 p = picked->second;

    Vec2 first = p;
    Vec2 second = p;
    Task<Editor::PointAnswer> secondPrompt = ed.getPoint("Specify second break point", p, {"First"}, nullptr);
    const Editor::PointAnswer answer = co_await std::move(secondPrompt);
    if (auto q = answer.point()) {
        second = *q;
    } else if (answer.keyword() && *answer.keyword() == "First") {
        Task<Vec2> firstPrompt = ed.requirePoint("Specify first break point", std::nullopt, nullptr);
        first = co_await std::move(firstPrompt);
        second = first;
        Task<Editor::PointAnswer> againPrompt = ed.getPoint("Specify second break point", first, {}, nullptr);
        const Editor::PointAnswer again = co_await std::move(againPrompt);
        if (auto q = again.point()) second = *q;
    }
    breakEntity(ed, entity, first, second, "Cannot break this object at those points.");
}

Task<void> breakAtPointCommand(Editor& ed) {
    Task<std::optional<std::pair<Entity, Vec2>>> picking = pickEntityToBreak(ed);
    const std::optional<std::pair<Entity, Vec2>> picked = co_await std::move(picking);
    if (!picked) co_return;
    Task<Vec2> pointPrompt = ed.requirePoint("Specify break point", std::nullopt, nullptr);
    const Vec2 at = co_await std::move(pointPrompt);
    breakEntity(ed, picked->first, at, at, "Cannot break this object at that point.");
}

}  // namespace zorva::ModifyCommands
