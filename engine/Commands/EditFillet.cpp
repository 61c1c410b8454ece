// FILLET: rounds the corner between two objects with an arc of the remembered
// radius (a sharp corner at radius 0), or every straight corner of a polyline
// at once. The radius lives in the editor's drafting settings and is mirrored
// into FILLETRAD; TRIMMODE "0" keeps the two objects whole.

#include "engine/Commands/EditCommands.h"

#include "engine/Commands/Editor.h"
#include "engine/Commands/ModifyHelpers.h"
#include "engine/Commands/PickHelpers.h"
#include "engine/Commands/PromptHelpers.h"
#include "engine/Geometry/ModifyCurves.h"
#include "engine/Math/Format.h"

#include <cmath>
#include <string>

namespace zorva::ModifyCommands {

std::pair<PolylineGeom, int> filletPolyline(const PolylineGeom& polyline, double radius,
                                            std::optional<std::pair<double, double>> chamfer) {
    const std::vector<PolyVertex>& v = polyline.vertices;
    const std::size_t n = v.size();
    if (n < 3) return {polyline, 0};

    PolylineGeom out;
    out.closed = polyline.closed;
    out.width = polyline.width;
    int changed = 0;
    for (std::size_t k = 0; k < n; ++k) {
        // Corners are judged on the input, independently of each other.
        const PolyVertex& previous = v[(k + n - 1) % n];
        const PolyVertex& next = v[(k + 1) % n];
        const Vec2 p = v[k].p;
        const Vec2 a = p - previous.p;
        const Vec2 b = next.p - p;
        const double la = a.length();
        const double lb = b.length();
        bool sharp = (!polyline.closed && (k == 0 || k == n - 1)) || std::abs(previous.bulge) > 1e-9 ||
                     std::abs(v[k].bulge) > 1e-9 || !(la > 1e-9) || !(lb > 1e-9);
        Vec2 u1, u2;
        double theta = 0;
        if (!sharp) {
            u1 = a * (1 / la);
            u2 = b * (1 / lb);
            theta = std::atan2(u1.cross(u2), u1.dot(u2));
            // Straight on, or doubling back: no corner to round.
            sharp = std::abs(theta) <= 1e-6 || std::abs(theta) >= kPi - 1e-6;
        }
        // Each cut may take at most half of a neighbouring segment, so that
        // neighbouring corners never overlap.
        const double halfA = la / 2 + 1e-9;
        const double halfB = lb / 2 + 1e-9;
        if (!sharp && chamfer) {
            const auto [d1, d2] = *chamfer;
            if (d1 <= halfA && d2 <= halfB && (d1 > 0 || d2 > 0)) {
                out.vertices.push_back({p - u1 * d1, 0});
                out.vertices.push_back({p + u2 * d2, 0});
                ++changed;
                continue;
            }
        } else if (!sharp && radius > 0) {
            const double t = radius * std::tan(std::abs(theta) / 2);
            if (t <= halfA && t <= halfB) {
                out.vertices.push_back({p - u1 * t, std::tan(theta / 4)});
                out.vertices.push_back({p + u2 * t, 0});
                ++changed;
                continue;
            }
        }
        out.vertices.push_back(v[k]);
    }
    return {out, changed};
}

namespace {

const std::string kCannotFillet = "Cannot fillet these objects (radius may be too large).";

// Rounds the polyline entity's corners; one snapshot when anything changed.
int filletPolylineEntity(Editor& ed, const Entity& entity, const PolylineGeom& polyline,
                         std::vector<ZorvaDocument>& snapshots) {
    const auto [rounded, count] = filletPolyline(polyline, ed.settings.filletRadius, std::nullopt);
    if (count >= 1) {
        snapshots.push_back(ed.doc());
        ModifyHelpers::replaceEntity(ed, entity.id, {Geometry(rounded)});
    }
    return count;
}

void filletPair(Editor& ed, const Entity& first, Vec2 pickA, const Entity& second, Vec2 pickB, bool trim,
                std::vector<ZorvaDocument>& snapshots) {
    const auto result = Modify::fillet(first.geometry, pickA, second.geometry, pickB, ed.settings.filletRadius);
    if (!result) {
        ed.print(kCannotFillet);
        return;
    }
    snapshots.push_back(ed.doc());
    if (trim) {
        ModifyHelpers::replaceEntity(ed, first.id, {result->first});
        ModifyHelpers::replaceEntity(ed, second.id, {result->second});
    }
    if (result->arc) {
        Entity arc = first;
        arc.geometry = *result->arc;
        ed.editDoc([&](ZorvaDocument& d) { d.add(std::move(arc)); });
    }
}

}  // namespace

Task<void> filletCommand(Editor& ed) {
    ed.setSelection({});
    bool trim = ed.doc().variable("TRIMMODE") != "0";
    bool multiple = false;
    std::vector<ZorvaDocument> snapshots;
    ed.print(std::string("Current settings: Mode = ") + (trim ? "TRIM" : "NOTRIM") +
             ", Radius = " + fmt(ed.settings.filletRadius, 4));

    for (;;) {
        Task<PickHelpers::PickAnswer> picking =
            PickHelpers::pickObject(ed, "Select first object", {"Undo", "Polyline", "Radius", "Trim", "Multiple"},
                                    EditSupport::entityFilter(ed));
        const PickHelpers::PickAnswer answer = co_await std::move(picking);

        if (const std::string* k = answer.keywordText()) {
            if (*k == "Radius") {
                Task<double> asking = PromptHelpers::getPositive(ed, "Specify fillet radius", std::nullopt,
                                                                 ed.settings.filletRadius, true);
                const double radius = co_await std::move(asking);
                ed.settings.filletRadius = radius;
                ed.editDoc([&](ZorvaDocument& d) { d.setVariable("FILLETRAD", fmt(radius, 4)); });
            } else if (*k == "Trim") {
                Task<std::optional<std::string>> asking = ed.getKeyword(
                    "Enter Trim mode option", {"Trim", "No trim"}, std::string(trim ? "Trim" : "No trim"));
                const std::optional<std::string> mode = co_await std::move(asking);
                trim = mode == "Trim";
                ed.editDoc([&](ZorvaDocument& d) { d.setVariable("TRIMMODE", trim ? "1" : "0"); });
            } else if (*k == "Multiple") {
                multiple = true;
            } else if (*k == "Undo") {
                EditSupport::undoLast(ed, snapshots);
            } else if (*k == "Polyline") {
                Task<std::optional<Entity>> pickingPolyline = EditSupport::pickPolyline(ed);
                const std::optional<Entity> entity = co_await std::move(pickingPolyline);
                if (!entity) continue;
                const PolylineGeom* polyline = entity->geometry.as<PolylineGeom>();
                const int count = filletPolylineEntity(ed, *entity, *polyline, snapshots);
                ed.print(std::to_string(count) + " line(s) were filleted.");
                if (!multiple) co_return;
            }
            continue;
        }
        const PickHelpers::Pick* firstPick = answer.pick();
        if (!firstPick) co_return;
        const PickHelpers::Pick pickA = *firstPick;

        Task<std::optional<PickHelpers::Pick>> pickingSecond = EditSupport::pickEntity(ed, "Select second object");
        const std::optional<PickHelpers::Pick> secondPick = co_await std::move(pickingSecond);
        if (!secondPick) co_return;
        const PickHelpers::Pick pickB = *secondPick;

        const std::optional<Entity> first = ed.doc().entity(pickA.id);
        const std::optional<Entity> second = ed.doc().entity(pickB.id);
        if (!first || !second) continue;
        if (pickA.id == pickB.id) {
            if (const auto* polyline = first->geometry.as<PolylineGeom>())
                filletPolylineEntity(ed, *first, *polyline, snapshots);
            else
                ed.print("Cannot fillet an object with itself.");
        } else {
            filletPair(ed, *first, pickA.point, *second, pickB.point, trim, snapshots);
        }
        if (!multiple) co_return;
    }
}

}  // namespace zorva::ModifyCommands
