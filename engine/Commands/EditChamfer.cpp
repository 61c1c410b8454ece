// CHAMFER: bevels the corner between two objects with a straight line, by two
// distances from the corner (Dist1 in the editor's settings and CHAMFERA,
// Dist2 in CHAMFERB) or by a length on the first line and an angle from it
// (CHAMFERC, CHAMFERD in degrees; CHAMMODE "1"). The Polyline option bevels
// every eligible corner of a polyline. CHAMFER always trims.
//
// For two lines under the length/angle method the second distance follows
// from the sine rule in the triangle of the corner, the bevel and the second
// line: d2 = length·sin α / sin(φ + α), φ the acute angle between the lines.

#include "engine/Commands/EditCommands.h"

#include "engine/Commands/Editor.h"
#include "engine/Commands/ModifyHelpers.h"
#include "engine/Commands/PickHelpers.h"
#include "engine/Commands/PromptHelpers.h"
#include "engine/Geometry/ModifyCurves.h"
#include "engine/Math/Format.h"

#include <cmath>

namespace zorva::ModifyCommands {

namespace {

struct ChamferValues {
    bool angleMethod = false;
    double dist1 = 0;
    double dist2 = 0;
    double length = 0;
    double angle = rad(45);  // radians
};

ChamferValues storedChamferValues(const Editor& ed) {
    ChamferValues v;
    const ZorvaDocument& doc = ed.doc();
    v.dist1 = ed.settings.chamferDistance;
    v.dist2 = ModifyHelpers::numberVariable(doc, "CHAMFERB").value_or(v.dist1);
    v.length = ModifyHelpers::numberVariable(doc, "CHAMFERC").value_or(v.dist1);
    v.angle = rad(ModifyHelpers::numberVariable(doc, "CHAMFERD").value_or(45));
    v.angleMethod = doc.variable("CHAMMODE") == "1";
    return v;
}

// The two distances of a corner between the first and the second object.
std::pair<double, double> chamferDistances(const ChamferValues& v, const Geometry& a, const Geometry& b) {
    if (!v.angleMethod) return {v.dist1, v.dist2};
    const LineGeom* la = a.as<LineGeom>();
    const LineGeom* lb = b.as<LineGeom>();
    if (!la || !lb) return {v.length, v.length * std::tan(v.angle)};
    const Vec2 u = la->b - la->a;
    const Vec2 w = lb->b - lb->a;
    const double theta = std::fabs(std::atan2(u.cross(w), u.dot(w)));
    const double phi = theta > kPi / 2 ? kPi - theta : theta;
    const double q = std::sin(phi + v.angle);
    return {v.length, std::fabs(q) > 1e-9 ? v.length * std::sin(v.angle) / q : v.length};
}

void chamferPair(Editor& ed, const Entity& first, Vec2 pickA, const Entity& second, Vec2 pickB, double d1, double d2,
                 std::vector<ZorvaDocument>& snapshots) {
    // length·tan α at α = 90° is no distance; the kernel must never see it.
    std::optional<FilletResult> result;
    if (std::isfinite(d1) && std::isfinite(d2))
        result = Modify::chamfer(first.geometry, pickA, second.geometry, pickB, d1, d2);
    if (!result) {
        ed.print("Cannot chamfer these objects (distances may be too large).");
        return;
    }
    snapshots.push_back(ed.doc());
    ModifyHelpers::replaceEntity(ed, first.id, {result->first});
    ModifyHelpers::replaceEntity(ed, second.id, {result->second});
    if (result->arc) {
        Entity bevel = first;
        bevel.geometry = *result->arc;
        ed.editDoc([&](ZorvaDocument& d) { d.add(std::move(bevel)); });
    }
}

}  // namespace

Task<void> chamferCommand(Editor& ed) {
    ed.setSelection({});
    ChamferValues v = storedChamferValues(ed);
    bool multiple = false;
    std::vector<ZorvaDocument> snapshots;
    if (v.angleMethod)
        ed.print("(TRIM mode) Current chamfer Length = " + fmt(v.length, 4) + ", Angle = " + fmt(deg(v.angle), 4));
    else
        ed.print("(TRIM mode) Current chamfer Dist1 = " + fmt(v.dist1, 4) + ", Dist2 = " + fmt(v.dist2, 4));

    for (;;) {
        Task<PickHelpers::PickAnswer> picking =
            PickHelpers::pickObject(ed, "Select first line", {"Undo", "Polyline", "Distance", "Angle", "Method", "Multiple"},
                                    EditSupport::entityFilter(ed));
        const PickHelpers::PickAnswer answer = co_await std::move(picking);

        if (const std::string* k = answer.keywordText()) {
            if (*k == "Distance") {
                Task<double> first =
                    PromptHelpers::getPositive(ed, "Specify first chamfer distance", std::nullopt, v.dist1, true);
                const double d1 = co_await std::move(first);
                Task<double> second =
                    PromptHelpers::getPositive(ed, "Specify second chamfer distance", std::nullopt, d1, true);
                const double d2 = co_await std::move(second);
                ed.settings.chamferDistance = d1;
                ModifyHelpers::storeNumberVariable(ed, "CHAMFERA", d1);
                ModifyHelpers::storeNumberVariable(ed, "CHAMFERB", d2);
                ed.editDoc([](ZorvaDocument& d) { d.setVariable("CHAMMODE", "0"); });
                v.angleMethod = false, v.dist1 = d1, v.dist2 = d2;
            } else if (*k == "Angle") {
                Task<double> lengthPrompt = PromptHelpers::getPositive(ed, "Specify chamfer length on the first line",
                                                                       std::nullopt, v.length, true);
                const double length = co_await std::move(lengthPrompt);
                Task<Editor::NumberAnswer> anglePrompt =
                    ed.getAngle("Specify chamfer angle from the first line", std::nullopt, v.angle, {}, nullptr);
                const Editor::NumberAnswer angle = co_await std::move(anglePrompt);
                if (auto a = angle.value(); a && std::isfinite(*a)) v.angle = *a;
                v.length = length;
                ModifyHelpers::storeNumberVariable(ed, "CHAMFERC", v.length);
                ModifyHelpers::storeNumberVariable(ed, "CHAMFERD", deg(v.angle));
                ed.editDoc([](ZorvaDocument& d) { d.setVariable("CHAMMODE", "1"); });
                v.angleMethod = true;
            } else if (*k == "Method") {
                Task<std::optional<std::string>> asking = ed.getKeyword(
                    "Enter trim method", {"Distance", "Angle"}, std::string(v.angleMethod ? "Angle" : "Distance"));
                const std::optional<std::string> method = co_await std::move(asking);
                if (method) v.angleMethod = *method == "Angle";
            } else if (*k == "Multiple") {
                multiple = true;
            } else if (*k == "Undo") {
                EditSupport::undoLast(ed, snapshots);
            } else if (*k == "Polyline") {
                Task<std::optional<Entity>> pickingPolyline = EditSupport::pickPolyline(ed);
                const std::optional<Entity> entity = co_await std::move(pickingPolyline);
                if (!entity) continue;
                const PolylineGeom* polyline = entity->geometry.as<PolylineGeom>();
                const std::pair<double, double> pair =
                    v.angleMethod ? std::make_pair(v.length, v.length * std::tan(v.angle))
                                  : std::make_pair(v.dist1, v.dist2);
                int count = 0;
                if (std::isfinite(pair.first) && std::isfinite(pair.second)) {
                    const std::pair<PolylineGeom, int> bevelled = filletPolyline(*polyline, 0, pair);
                    count = bevelled.second;
                    if (count >= 1) {
                        snapshots.push_back(ed.doc());
                        ModifyHelpers::replaceEntity(ed, entity->id, {Geometry(bevelled.first)});
                    }
                }
                ed.print(std::to_string(count) + " line(s) were chamfered.");
                if (!multiple) co_return;
            }
            continue;
        }
        const PickHelpers::Pick* firstPick = answer.pick();
        if (!firstPick) co_return;
        const PickHelpers::Pick pickA = *firstPick;

        Task<std::optional<PickHelpers::Pick>> pickingSecond = EditSupport::pickEntity(ed, "Select second line");
        const std::optional<PickHelpers::Pick> secondPick = co_await std::move(pickingSecond);
        if (!secondPick) co_return;
        const PickHelpers::Pick pickB = *secondPick;

        const std::optional<Entity> first = ed.doc().entity(pickA.id);
        const std::optional<Entity> second = ed.doc().entity(pickB.id);
        if (!first || !second || pickA.id == pickB.id) {
            ed.print("Select two different objects.");
            continue;
        }
        const std::pair<double, double> d = chamferDistances(v, first->geometry, second->geometry);
        chamferPair(ed, *first, pickA.point, *second, pickB.point, d.first, d.second, snapshots);
        if (!multiple) co_return;
    }
}

}  // namespace zorva::ModifyCommands
