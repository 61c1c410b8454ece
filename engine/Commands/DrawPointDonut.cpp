// POINT and DONUT: objects placed one per point until Enter. A donut is a
// closed wide polyline of two half circles along its centre line; an inside
// diameter of 0 makes a solid dot.

#include "engine/Commands/DrawCommands.h"

#include "engine/Commands/Editor.h"
#include "engine/Commands/ObjectEdits.h"
#include "engine/Commands/PromptHelpers.h"
#include "engine/Math/Format.h"

namespace zorva::DrawCommands {

namespace {

PolylineGeom donutRing(Vec2 center, double inside, double outside) {
    const double r = (outside + inside) * 0.25;
    PolylineGeom ring;
    ring.vertices = {{{center.x - r, center.y}, 1.0}, {{center.x + r, center.y}, 1.0}};
    ring.closed = true;
    ring.width = (outside - inside) * 0.5;
    return ring;
}

}  // namespace

Task<void> point(Editor& editor) {
    for (;;) {
        InputRequest request = PromptHelpers::promptRequest("Specify a point", {InputRequest::Kind::point});
        const CommandInput answer = co_await editor.ask(std::move(request));
        if (answer.is(CommandInput::Case::cancel)) throw CommandError::cancelled();
        const Vec2* p = answer.asPoint();
        if (!p) co_return;
        ObjectEdits::addEntity(editor, Geometry(*p), std::nullopt);
    }
}

Task<void> donut(Editor& editor) {
    Task<double> askingInside = PromptHelpers::getPositive(editor, "Specify inside diameter of donut", std::nullopt,
                                                           rememberedNumber(editor.doc(), "DONUTID", 0), true);
    const double inside = co_await std::move(askingInside);
    Task<double> askingOutside = PromptHelpers::getPositive(editor, "Specify outside diameter of donut", std::nullopt,
                                                            rememberedNumber(editor.doc(), "DONUTOD", 100), false);
    const double outside = co_await std::move(askingOutside);
    if (!(inside < outside)) throw CommandError::invalid("Outside diameter must be larger than inside diameter.");
    const std::string insideText = fmt(inside, 4), outsideText = fmt(outside, 4);
    editor.editDoc([&](ZorvaDocument& doc) { doc.setVariable("DONUTID", insideText); });
    editor.editDoc([&](ZorvaDocument& doc) { doc.setVariable("DONUTOD", outsideText); });
    for (;;) {
        Preview preview = [inside, outside](Vec2 cursor) {
            return std::vector<Geometry>{Geometry(donutRing(cursor, inside, outside))};
        };
        InputRequest request = PromptHelpers::promptRequest("Specify center of donut", {InputRequest::Kind::point}, {},
                                                            std::nullopt, std::nullopt, std::move(preview));
        const CommandInput answer = co_await editor.ask(std::move(request));
        if (answer.is(CommandInput::Case::cancel)) throw CommandError::cancelled();
        const Vec2* c = answer.asPoint();
        if (!c) co_return;
        ObjectEdits::addEntity(editor, Geometry(donutRing(*c, inside, outside)), std::nullopt);
    }
}

}  // namespace zorva::DrawCommands
