// XLINE and RAY: construction lines drawn through points, at fixed
// directions, bisecting an angle or offset from a line. Each line is added
// as soon as it is placed, so a later Enter or cancel keeps what was drawn.

#include "engine/Commands/DrawCommands.h"

#include "engine/Commands/Editor.h"
#include "engine/Commands/ObjectEdits.h"
#include "engine/Commands/PickHelpers.h"
#include "engine/Commands/PromptHelpers.h"
#include "engine/Drafting/ConstructionLines.h"
#include "engine/Math/Format.h"

#include <cmath>

namespace zorva::DrawCommands {

namespace {

using Kind = InputRequest::Kind;

// One construction line through `base` along `direction`, with the current
// properties and the construction tag in one document change. A direction
// shorter than 1e-9 adds nothing.
void addConstruction(Editor& editor, ConstructionLines::Kind kind, Vec2 base, Vec2 direction) {
    auto made = ConstructionLines::make(kind, base, direction);
    if (!made) return;
    editor.editDoc([&made](ZorvaDocument& doc) {
        Entity entity = ObjectEdits::withCurrentProperties(doc, std::move(made->geometry), std::nullopt);
        for (auto& [key, value] : made->props) entity.props[key] = value;
        doc.add(std::move(entity));
    });
}

void addXline(Editor& editor, Vec2 base, Vec2 direction) {
    addConstruction(editor, ConstructionLines::Kind::xline, base, direction);
}

Preview constructionPreview(Vec2 center, Vec2 direction) {
    return [center, direction](Vec2) {
        const Vec2 u = direction.normalized();
        if (u.x == 0 && u.y == 0) return std::vector<Geometry>{};
        const Vec2 far = u * ConstructionLines::reach;
        return std::vector<Geometry>{Geometry(LineGeom{center - far, center + far})};
    };
}

// A point at an angle prompt is read as the direction from the last point
// (the origin when there is none); the answer itself has just become the
// last point, so unless relative zero is locked this is 0.
double angleOfPointAnswer(const Editor& editor, Vec2 p) { return (p - editor.lastPoint().value_or(Vec2{})).angle(); }

// Step 3: through points, about the first point (two-point mode) or along a
// fixed direction, until Enter or a non-point answer.
Task<void> throughPoints(Editor& editor, Vec2 base, std::optional<Vec2> direction) {
    for (;;) {
        Preview preview = nullptr;
        if (direction) {
            preview = constructionPreview(base, *direction);
        } else {
            preview = [base](Vec2 cursor) {
                if (cursor.isClose(base, 1e-9)) return std::vector<Geometry>{};
                return constructionPreview(base, cursor - base)(cursor);
            };
        }
        Task<Editor::PointAnswer> asking = editor.getPoint("Specify through point", base, {}, std::move(preview));
        const auto q = (co_await std::move(asking)).point();
        if (!q) co_return;
        if (direction) {
            addXline(editor, *q, *direction);
            base = *q;
        } else {
            addXline(editor, base, *q - base);
        }
    }
}

Task<void> fixedDirection(Editor& editor, Vec2 direction) {
    const Vec2 p = co_await editor.requirePoint("Specify through point", std::nullopt, nullptr);
    addXline(editor, p, direction);
    co_await throughPoints(editor, p, direction);
}

Task<void> xlineAngle(Editor& editor) {
    InputRequest asking = PromptHelpers::promptRequest("Enter angle of xline or [Reference]",
                                                       {Kind::angle, Kind::point, Kind::keyword}, {"Reference"},
                                                       fmt(0.0, 4));
    const CommandInput answer = co_await editor.ask(std::move(asking));
    if (answer.is(CommandInput::Case::cancel)) throw CommandError::cancelled();
    double angle = 0;
    if (const double* degrees = answer.asNumber()) {
        angle = *degrees * kPi / 180;
    } else if (const Vec2* p = answer.asPoint()) {
        angle = angleOfPointAnswer(editor, *p);
    } else if (const std::string* keyword = answer.asKeyword(); keyword && *keyword == "Reference") {
        Task<PickHelpers::PickAnswer> picking = PickHelpers::pickObject(editor, "Select a line object", {}, nullptr);
        const PickHelpers::PickAnswer pick = co_await std::move(picking);
        const auto entity = pick.pick() ? editor.doc().entity(pick.pick()->id) : std::nullopt;
        const LineGeom* line = entity ? entity->geometry.as<LineGeom>() : nullptr;
        if (!line) throw CommandError::invalid("Requires a line.");
        const double reference = (line->b - line->a).angle();
        InputRequest relativeRequest =
            PromptHelpers::promptRequest("Enter angle of xline", {Kind::angle, Kind::point}, {}, fmt(0.0, 4));
        const CommandInput relative = co_await editor.ask(std::move(relativeRequest));
        if (relative.is(CommandInput::Case::cancel)) throw CommandError::cancelled();
        angle = reference;
        if (const double* degrees = relative.asNumber()) angle += *degrees * kPi / 180;
        else if (const Vec2* p = relative.asPoint()) angle += angleOfPointAnswer(editor, *p);
    }
    co_await fixedDirection(editor, Vec2::polar(1, angle));
}

Task<void> xlineBisect(Editor& editor) {
    const Vec2 vertex = co_await editor.requirePoint("Specify angle vertex point", std::nullopt, nullptr);
    const Vec2 start = co_await editor.requirePoint("Specify angle start point", vertex, nullptr);
    const Vec2 u1 = (start - vertex).normalized();
    for (;;) {
        Task<Editor::PointAnswer> asking = editor.getPoint("Specify angle end point", vertex, {}, nullptr);
        const auto end = (co_await std::move(asking)).point();
        if (!end) co_return;
        Vec2 direction = (u1 + (*end - vertex).normalized()).normalized();
        // An end exactly opposite the start: the bisector is square to it.
        if (direction.x == 0 && direction.y == 0) direction = u1.perp();
        addXline(editor, vertex, direction);
    }
}

Task<void> xlineOffset(Editor& editor) {
    InputRequest asking =
        PromptHelpers::promptRequest("Specify offset distance or [Through]", {Kind::distance, Kind::point, Kind::keyword},
                                     {"Through"}, fmt(editor.settings.offsetDistance, 4));
    const CommandInput answer = co_await editor.ask(std::move(asking));
    if (answer.is(CommandInput::Case::cancel)) throw CommandError::cancelled();
    bool through = false;
    if (const double* d = answer.asNumber()) {
        editor.settings.offsetDistance = *d;
    } else if (const Vec2* p1 = answer.asPoint()) {
        const Vec2 from = *p1;
        const Vec2 p2 = co_await editor.requirePoint("Specify second point", from, nullptr);
        editor.settings.offsetDistance = from.distance(p2);
    } else if (const std::string* keyword = answer.asKeyword(); keyword && *keyword == "Through") {
        through = true;
    }
    for (;;) {
        Task<PickHelpers::PickAnswer> picking = PickHelpers::pickObject(editor, "Select a line object", {}, nullptr);
        const PickHelpers::PickAnswer pick = co_await std::move(picking);
        if (!pick.pick()) co_return;
        const auto entity = editor.doc().entity(pick.pick()->id);
        const LineGeom* picked = entity ? entity->geometry.as<LineGeom>() : nullptr;
        if (!picked) co_return;
        const LineGeom line = *picked;
        const double length = line.a.distance(line.b);
        if (!(length >= 1e-9)) continue;
        const Vec2 u = (line.b - line.a) / length;
        const Vec2 p = co_await editor.requirePoint(through ? "Specify through point" : "Specify side to offset",
                                                    std::nullopt, nullptr);
        Vec2 q = p;
        if (!through) {
            const double side = u.cross(p - line.a);
            const double l = side > 0 ? editor.settings.offsetDistance : -editor.settings.offsetDistance;
            q = line.a + u.perp() * l;
        }
        // The base level with the middle of the picked line.
        addXline(editor, q + u * ((line.a - q).dot(u) + length / 2), u);
    }
}

}  // namespace

Task<void> xline(Editor& editor) {
    InputRequest asking = PromptHelpers::promptRequest("Specify a point", {Kind::point, Kind::keyword},
                                                       {"Hor", "Ver", "Ang", "Bisect", "Offset"});
    const CommandInput answer = co_await editor.ask(std::move(asking));
    if (answer.is(CommandInput::Case::cancel)) throw CommandError::cancelled();
    if (const Vec2* p = answer.asPoint()) {
        co_await throughPoints(editor, *p, std::nullopt);
        co_return;
    }
    const std::string* keyword = answer.asKeyword();
    if (!keyword) co_return;
    if (*keyword == "Hor") co_await fixedDirection(editor, {1, 0});
    else if (*keyword == "Ver") co_await fixedDirection(editor, {0, 1});
    else if (*keyword == "Ang") co_await xlineAngle(editor);
    else if (*keyword == "Bisect") co_await xlineBisect(editor);
    else if (*keyword == "Offset") co_await xlineOffset(editor);
}

Task<void> ray(Editor& editor) {
    const Vec2 start = co_await editor.requirePoint("Specify start point", std::nullopt, nullptr);
    for (;;) {
        Preview preview = [start](Vec2 cursor) {
            const Vec2 u = cursor.isClose(start, 1e-9) ? Vec2{} : (cursor - start).normalized();
            return std::vector<Geometry>{Geometry(LineGeom{start, start + u * ConstructionLines::reach})};
        };
        Task<Editor::PointAnswer> asking = editor.getPoint("Specify through point", start, {}, std::move(preview));
        const auto q = (co_await std::move(asking)).point();
        if (!q) co_return;
        addConstruction(editor, ConstructionLines::Kind::ray, start, *q - start);
    }
}

}  // namespace zorva::DrawCommands
