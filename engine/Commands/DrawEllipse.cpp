// ELLIPSE: one ellipse or elliptical arc from one axis (two end points, or a
// centre and an end) and the half length of the other, given as a distance
// or as the rotation of a circle about the first axis. Arc angles are
// measured from the major axis and turned into the ellipse's parameters.

#include "engine/Commands/DrawCommands.h"

#include "engine/Commands/Editor.h"
#include "engine/Commands/ObjectEdits.h"
#include "engine/Commands/PromptHelpers.h"

#include <cmath>

namespace zorva::DrawCommands {

namespace {

using Kind = InputRequest::Kind;

double ellipseNorm(double x) {
    double r = std::fmod(x, kTwoPi);
    if (r < 0) r += kTwoPi;
    return r;
}

// An arc angle read from an angle prompt: degrees typed, the direction of a
// point from the centre, else the fallback.
Task<double> ellipseArcAngle(Editor& editor, std::string message, Vec2 center, std::string shown, double fallback) {
    InputRequest request = PromptHelpers::promptRequest(std::move(message), {Kind::angle, Kind::point}, {},
                                                        std::move(shown), center);
    const CommandInput answer = co_await editor.ask(std::move(request));
    if (answer.is(CommandInput::Case::cancel)) throw CommandError::cancelled();
    if (const double* degrees = answer.asNumber()) co_return *degrees * kPi / 180;
    if (const Vec2* p = answer.asPoint()) co_return (*p - center).angle();
    co_return fallback;
}

}  // namespace

Task<void> ellipse(Editor& editor) {
    InputRequest first = PromptHelpers::promptRequest("Specify axis endpoint of ellipse", {Kind::point, Kind::keyword},
                                                      {"Arc", "Center"});
    CommandInput answer = co_await editor.ask(std::move(first));
    if (answer.is(CommandInput::Case::cancel)) throw CommandError::cancelled();
    bool arc = false;
    if (const std::string* keyword = answer.asKeyword(); keyword && *keyword == "Arc") {
        arc = true;
        InputRequest second = PromptHelpers::promptRequest("Specify axis endpoint of elliptical arc",
                                                           {Kind::point, Kind::keyword}, {"Center"});
        answer = co_await editor.ask(std::move(second));
        if (answer.is(CommandInput::Case::cancel)) throw CommandError::cancelled();
    }

    Vec2 center, axis;
    if (const Vec2* a1 = answer.asPoint()) {
        const Vec2 from = *a1;
        const Vec2 a2 = co_await editor.requirePoint("Specify other endpoint of axis", from, linePreview(from));
        center = (from + a2) / 2;
        axis = a2 - center;
    } else if (const std::string* keyword = answer.asKeyword(); keyword && *keyword == "Center") {
        InputRequest centreRequest = PromptHelpers::promptRequest("Specify center of ellipse", {Kind::point});
        const CommandInput centreAnswer = co_await editor.ask(std::move(centreRequest));
        const Vec2* c = centreAnswer.asPoint();
        if (!c) throw CommandError::cancelled();
        center = *c;
        const Vec2 end = co_await editor.requirePoint("Specify endpoint of axis", center, linePreview(center));
        axis = end - center;
    } else {
        co_return;
    }
    const double a = axis.length();
    if (!(a > 1e-9)) throw CommandError::invalid("Axis has zero length.");

    // The preview follows the offset from the axis line; the answer counts
    // only its distance from the centre.
    Preview preview = [center, axis, a](Vec2 cursor) {
        const double h = std::fabs((axis.perp() / a).dot(cursor - center));
        if (!(h > 1e-9)) return std::vector<Geometry>{};
        return std::vector<Geometry>{Geometry(EllipseGeom{center, axis, h / a, 0, kTwoPi})};
    };
    InputRequest otherRequest = PromptHelpers::promptRequest(
        "Specify distance to other axis", {Kind::distance, Kind::point, Kind::keyword}, {"Rotation"}, std::nullopt,
        center, std::move(preview));
    const CommandInput other = co_await editor.ask(std::move(otherRequest));
    if (other.is(CommandInput::Case::cancel)) throw CommandError::cancelled();
    double d = 0;
    if (const Vec2* p = other.asPoint()) {
        d = p->distance(center);
    } else if (const double* typed = other.asNumber()) {
        d = *typed;
    } else if (other.asKeyword()) {
        InputRequest rotationRequest =
            PromptHelpers::promptRequest("Specify rotation around major axis", {Kind::angle, Kind::point}, {}, "0");
        const CommandInput rotationAnswer = co_await editor.ask(std::move(rotationRequest));
        if (rotationAnswer.is(CommandInput::Case::cancel)) throw CommandError::cancelled();
        double r = 0;
        if (const double* degrees = rotationAnswer.asNumber()) r = *degrees * kPi / 180;
        else if (const Vec2* p = rotationAnswer.asPoint()) r = (*p - editor.lastPoint().value_or(Vec2{})).angle();
        const double c = std::fabs(std::cos(r));
        if (!(c > 0.001)) throw CommandError::invalid("Rotation must be less than 89.4°.");
        d = a * c;
    } else {
        co_return;
    }
    if (!(d > 1e-9)) throw CommandError::invalid("Minor axis must be positive.");
    const Vec2 major = d <= a ? axis : axis.perp() * (d / a);
    const double ratio = d <= a ? d / a : a / d;

    EllipseGeom shape{center, major, ratio, 0, kTwoPi};
    if (arc) {
        Task<double> askingStart = ellipseArcAngle(editor, "Specify start angle", center, "0", 0);
        const double startAngle = co_await std::move(askingStart);
        Task<double> askingEnd = ellipseArcAngle(editor, "Specify end angle", center, "180", kPi);
        const double endAngle = co_await std::move(askingEnd);
        auto parameter = [ratio](double theta) {
            return ellipseNorm(std::atan2(std::sin(theta) / std::max(ratio, 1e-12), std::cos(theta)));
        };
        shape.start = parameter(startAngle);
        shape.end = parameter(endAngle);
        if (!(std::fabs(shape.end - shape.start) >= 1e-9)) throw CommandError::invalid("Start and end angles coincide.");
    }
    ObjectEdits::addEntity(editor, Geometry(shape), std::nullopt);
}

}  // namespace zorva::DrawCommands
