// LENGTHEN and EXTENDBY: the length of open curves changed at the end nearer
// the pick.
//
// LENGTHEN measures objects until a mode is chosen, then changes each picked
// object by a delta, to a percentage or to a total length (mode and value in
// LENGTHENMODE and LENGTHENVALUE, with its own Undo), or drags an end along
// its tangent (DYnamic). EXTENDBY changes objects by one remembered amount
// (EXTENDBYAMOUNT) and, where the kernel cannot lengthen an elliptical arc
// or a spline, searches for the end that gives the length: a bisection over
// the growth of the end parameter or of a new end fit point.

#include "engine/Commands/EditCommands.h"

#include "engine/Commands/Editor.h"
#include "engine/Commands/ModifyHelpers.h"
#include "engine/Commands/PickHelpers.h"
#include "engine/Commands/PromptHelpers.h"
#include "engine/Drafting/SplineTools.h"
#include "engine/Geometry/CurveMath.h"
#include "engine/Geometry/GeometryOps.h"
#include "engine/Geometry/Modify.h"
#include "engine/Math/Format.h"

#include <cmath>

namespace zorva {

namespace {

using Kind = InputRequest::Kind;

constexpr int kBisectionSteps = 80;
constexpr int kMostGrowthCandidates = 21;

// A length typed, or measured between a point and a second point (any other
// answer there cancels); Enter gives the fallback; nothing for the rest.
Task<std::optional<double>> askLength(Editor& ed, std::string message, std::optional<double> fallback) {
    InputRequest req;
    req.message = std::move(message);
    req.kinds = {Kind::distance, Kind::point};
    if (fallback) req.defaultValue = fmt(*fallback, 4);
    req.allowEmpty = true;
    const CommandInput answer = co_await ed.ask(std::move(req));
    if (answer.is(CommandInput::Case::cancel)) throw CommandError::cancelled();
    if (const double* v = answer.asNumber()) co_return std::isfinite(*v) ? std::optional<double>(*v) : std::nullopt;
    if (const Vec2* p = answer.asPoint()) {
        const Vec2 first = *p;
        Task<Vec2> second = ed.requirePoint("Specify second point", first, nullptr);
        const Vec2 q = co_await std::move(second);
        co_return first.distance(q);
    }
    if (answer.is(CommandInput::Case::enter)) co_return fallback;
    co_return std::nullopt;
}

std::string measuredLength(const Geometry& g, const ZorvaDocument& doc) {
    std::string line = "Current length: " + fmt(GeometryOps::length(g, &doc), 4);
    if (const auto* arc = g.as<ArcGeom>()) {
        const double sweep = normAngle(arc->end - arc->start);
        line += ", included angle: " + fmt(sweep < 1e-9 ? 360 : deg(sweep), 4);
    }
    return line;
}

std::optional<Geometry> lengthened(const Geometry& g, Vec2 at, double delta) {
    if (!std::isfinite(delta)) return std::nullopt;
    std::optional<Geometry> out = Modify::lengthen(g, at, delta);
    if (out && !GeometryOps::isFinite(*out)) return std::nullopt;
    return out;
}

// The change of a dragged end: along the end tangent, or round an arc's
// centre (either way, in the tangent's sense lengthens).
double dynamicDelta(const Geometry& g, Vec2 end, Vec2 dir, Vec2 cursor) {
    if (const auto* arc = g.as<ArcGeom>()) {
        const Vec2 m = arc->center;
        const double ac = std::atan2(cursor.y - m.y, cursor.x - m.x);
        const double ae = std::atan2(end.y - m.y, end.x - m.x);
        const double s = dir.y * std::cos(ae) - dir.x * std::sin(ae);
        double w = normAngle(ac - ae);
        if (w > kPi) w -= kTwoPi;
        return s >= 0 ? w * arc->radius : -w * arc->radius;
    }
    return (cursor - end).dot(dir);
}

Task<void> dynamicLoop(Editor& ed) {
    for (;;) {
        Task<PickHelpers::PickAnswer> picking =
            PickHelpers::pickObject(ed, "Select an object to change", {}, EditSupport::entityFilter(ed));
        const PickHelpers::PickAnswer answer = co_await std::move(picking);
        const PickHelpers::Pick* pick = answer.pick();
        if (!pick) co_return;
        const std::optional<Entity> entity = ed.doc().entity(pick->id);
        if (!entity) continue;
        const Geometry g = entity->geometry;
        const bool atStart = SplineTools::nearestEndIsStart(g, pick->point, &ed.doc());
        const auto tangent = SplineTools::endTangent(g, atStart, &ed.doc());
        if (!tangent) {
            ed.print("This object cannot be lengthened.");
            continue;
        }
        const Vec2 end = tangent->point;
        const Vec2 dir = tangent->dir;
        auto result = [g, end, dir](Vec2 cursor) { return lengthened(g, end, dynamicDelta(g, end, dir, cursor)); };
        auto preview = [result](Vec2 cursor) {
            std::vector<Geometry> out;
            if (auto r = result(cursor)) out.push_back(std::move(*r));
            return out;
        };
        Task<Editor::PointAnswer> pointPrompt = ed.getPoint("Specify new end point", end, {}, preview);
        const Editor::PointAnswer to = co_await std::move(pointPrompt);
        if (!to.point()) continue;
        const std::optional<Geometry> changed = result(*to.point());
        if (!changed) {
            ed.print("This object cannot be lengthened to that point.");
            continue;
        }
        ModifyHelpers::replaceEntity(ed, entity->id, {*changed});
    }
}

enum class LengthMode { delta, percent, total };

Task<void> changeLoop(Editor& ed, LengthMode mode, double value) {
    std::vector<ZorvaDocument> undo;
    for (;;) {
        Task<PickHelpers::PickAnswer> picking =
            PickHelpers::pickObject(ed, "Select an object to change", {"Undo"}, EditSupport::entityFilter(ed));
        const PickHelpers::PickAnswer answer = co_await std::move(picking);
        if (const std::string* k = answer.keywordText()) {
            if (*k != "Undo") co_return;
            EditSupport::undoLast(ed, undo);
            continue;
        }
        const PickHelpers::Pick* pick = answer.pick();
        if (!pick) co_return;
        const std::optional<Entity> entity = ed.doc().entity(pick->id);
        if (!entity) continue;
        const double length = GeometryOps::length(entity->geometry, &ed.doc());
        const double delta = mode == LengthMode::delta     ? value
                             : mode == LengthMode::percent ? length * (value / 100 - 1)
                                                           : value - length;
        const std::optional<Geometry> changed = lengthened(entity->geometry, pick->point, delta);
        if (!changed) {
            ed.print("This object cannot be lengthened by that amount.");
            continue;
        }
        undo.push_back(ed.doc());
        ModifyHelpers::replaceEntity(ed, entity->id, {*changed});
    }
}

// ---- EXTENDBY's searches ----

// The growth in [0, hi] at which `measure` first reaches the target.
template <class Measure>
double bisectGrowth(double hi, double target, const Measure& measure) {
    double lo = 0;
    for (int i = 0; i < kBisectionSteps; ++i) {
        const double mid = (lo + hi) / 2;
        if (measure(mid) < target)
            lo = mid;
        else
            hi = mid;
    }
    return (lo + hi) / 2;
}

std::optional<Geometry> growEllipse(const EllipseGeom& e, bool atEnd, double target) {
    const double sweep = normAngle(e.end - e.start);
    const double most = kTwoPi - sweep - 1e-9;
    if (!(most > 0)) return std::nullopt;
    auto grown = [&](double g) {
        EllipseGeom out = e;
        if (atEnd)
            out.end = normAngle(e.end + g);
        else
            out.start = normAngle(e.start - g);
        return out;
    };
    if (GeometryOps::ellipseLength(grown(most)) < target) return std::nullopt;
    const double g = bisectGrowth(most, target, [&](double x) { return GeometryOps::ellipseLength(grown(x)); });
    return Geometry(grown(g));
}

std::optional<Geometry> growSpline(const SplineGeom& s, const CurvePath& path, bool atEnd, double amount,
                                   double target) {
    std::vector<Vec2> points = s.fitPoints.empty() ? GeometryOps::splinePoints(s, 4) : s.fitPoints;
    if (points.size() < 2) return std::nullopt;
    Vec2 dir = atEnd ? path.pieces.back().tangent(1) : path.pieces.front().tangent(0) * -1.0;
    if (!(dir.length() >= 1e-9)) return std::nullopt;
    if (!atEnd) std::reverse(points.begin(), points.end());
    auto candidate = [&](double growth) {
        SplineGeom out;
        out.degree = 3;
        out.fitPoints = points;
        out.fitPoints.push_back(points.back() + dir * growth);
        if (!atEnd) std::reverse(out.fitPoints.begin(), out.fitPoints.end());
        return Geometry(std::move(out));
    };
    auto measure = [&](double growth) { return GeometryOps::length(candidate(growth)); };
    double reach = amount;
    for (int i = 0; i < kMostGrowthCandidates; ++i) {
        reach *= 2;
        if (measure(reach) >= target) break;
    }
    return candidate(bisectGrowth(reach, target, measure));
}

}  // namespace

std::optional<Geometry> ModifyToolCommands::extendBy(const Geometry& geometry, Vec2 pick, double delta,
                                                     const ZorvaDocument*) {
    if (auto changed = lengthened(geometry, pick, delta)) return changed;
    if (!(delta > 0) || !std::isfinite(delta)) return std::nullopt;
    const auto path = CurvePath::make(geometry);
    if (!path || path->closed) return std::nullopt;
    const PathClosest near = path->closest(pick);
    if (!std::isfinite(near.s)) return std::nullopt;
    const bool atEnd = near.s >= double(path->pieces.size()) / 2;
    const double target = GeometryOps::length(geometry) + delta;
    std::optional<Geometry> out;
    if (const auto* e = geometry.as<EllipseGeom>()) out = growEllipse(*e, atEnd, target);
    if (const auto* s = geometry.as<SplineGeom>()) out = growSpline(*s, *path, atEnd, delta, target);
    if (out && !GeometryOps::isFinite(*out)) return std::nullopt;
    return out;
}

Task<void> ModifyCommands::lengthenCommand(Editor& ed) {
    const double stored = ModifyHelpers::numberVariable(ed.doc(), "LENGTHENVALUE").value_or(0);
    ed.setSelection({});
    for (;;) {
        Task<PickHelpers::PickAnswer> picking = PickHelpers::pickObject(
            ed, "Select an object to measure", {"DElta", "Percent", "Total", "DYnamic"}, EditSupport::entityFilter(ed));
        const PickHelpers::PickAnswer answer = co_await std::move(picking);
        if (const PickHelpers::Pick* pick = answer.pick()) {
            if (auto entity = ed.doc().entity(pick->id)) ed.print(measuredLength(entity->geometry, ed.doc()));
            continue;
        }
        const std::string* k = answer.keywordText();
        if (!k) co_return;
        const std::string keyword = *k;
        if (keyword == "DYnamic") {
            Task<void> dragging = dynamicLoop(ed);
            co_await std::move(dragging);
            co_return;
        }

        LengthMode mode = LengthMode::delta;
        std::optional<double> value;
        if (keyword == "DElta") {
            Task<std::optional<double>> asking = askLength(ed, "Enter delta length", stored);
            value = co_await std::move(asking);
        } else if (keyword == "Percent") {
            mode = LengthMode::percent;
            Task<Editor::NumberAnswer> asking =
                PromptHelpers::getReal(ed, "Enter percentage length", stored == 0 ? 100 : stored, {});
            const Editor::NumberAnswer percent = co_await std::move(asking);
            value = percent.value();
            if (value && !(*value > 0 && std::isfinite(*value))) value.reset();
        } else if (keyword == "Total") {
            mode = LengthMode::total;
            Task<std::optional<double>> asking = askLength(ed, "Specify total length", stored);
            value = co_await std::move(asking);
            if (value && !(*value > 0)) value.reset();
        }
        if (!value) continue;
        ed.editDoc([&](ZorvaDocument& d) { d.setVariable("LENGTHENMODE", keyword); });
        ModifyHelpers::storeNumberVariable(ed, "LENGTHENVALUE", *value);
        Task<void> changing = changeLoop(ed, mode, *value);
        co_await std::move(changing);
        co_return;
    }
}

Task<void> ModifyToolCommands::extendByCommand(Editor& ed) {
    const double remembered = ModifyHelpers::numberVariable(ed.doc(), "EXTENDBYAMOUNT").value_or(100);
    InputRequest req;
    req.message = "Enter amount (negative trims)";
    req.kinds = {Kind::distance, Kind::point};
    req.defaultValue = fmt(remembered, 4);
    req.allowEmpty = true;
    const CommandInput answer = co_await ed.ask(std::move(req));
    if (answer.is(CommandInput::Case::cancel)) throw CommandError::cancelled();
    double amount = 100;
    if (const double* v = answer.asNumber()) {
        if (std::isfinite(*v)) amount = *v;
    } else if (const Vec2* p = answer.asPoint()) {
        const Vec2 first = *p;
        Task<Vec2> second = ed.requirePoint("Specify second point", first, nullptr);
        const Vec2 q = co_await std::move(second);
        amount = first.distance(q);
    } else if (answer.is(CommandInput::Case::enter)) {
        amount = remembered;
    }
    if (!(std::fabs(amount) > 1e-12)) co_return;
    ModifyHelpers::storeNumberVariable(ed, "EXTENDBYAMOUNT", amount);

    for (;;) {
        Task<PickHelpers::PickAnswer> picking =
            PickHelpers::pickObject(ed, "Select object near the end to change", {}, EditSupport::entityFilter(ed));
        const PickHelpers::PickAnswer picked = co_await std::move(picking);
        const PickHelpers::Pick* pick = picked.pick();
        if (!pick) co_return;
        const std::optional<Entity> entity = ed.doc().entity(pick->id);
        const std::optional<Geometry> changed =
            entity ? extendBy(entity->geometry, pick->point, amount, &ed.doc()) : std::nullopt;
        if (!changed) {
            ed.print("This object cannot be changed by that amount.");
            continue;
        }
        ModifyHelpers::replaceEntity(ed, entity->id, {*changed});
    }
}

}  // namespace zorva
