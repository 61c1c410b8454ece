// OFFSET: parallel copies of curves at a fixed distance or through a point.
// The distance is remembered in the editor's drafting settings; the mode and
// the two options (erase the source, copy onto the current layer) in the
// drawing variables OFFSETMODE, OFFSETERASE and OFFSETLAYER, written once the
// object loop starts. "Undo" takes back the copies of this run, newest first.

#include "engine/Commands/EditCommands.h"

#include "engine/Commands/Editor.h"
#include "engine/Commands/PickHelpers.h"
#include "engine/Geometry/GeometryOps.h"
#include "engine/Geometry/Modify.h"
#include "engine/Math/Format.h"

#include <string>

namespace zorva::ModifyCommands {

namespace {

using Kind = InputRequest::Kind;

// Below this a copy would lie on its source.
constexpr double kMinOffset = 1e-9;

struct OffsetOptions {
    bool through = false;
    bool erase = false;
    bool currentLayer = false;
    double distance = 0;
};

std::optional<Geometry> offsetCopy(const Geometry& source, bool through, double distance, Vec2 side,
                                   const ZorvaDocument* doc) {
    const double x = through ? GeometryOps::distance(side, source, doc) : distance;
    if (!(x > kMinOffset)) return std::nullopt;
    return Modify::offset(source, x, side);
}

void writeOptions(Editor& ed, const OffsetOptions& o) {
    ed.editDoc([&](ZorvaDocument& d) { d.setVariable("OFFSETMODE", o.through ? "Through" : "Distance"); });
    ed.editDoc([&](ZorvaDocument& d) { d.setVariable("OFFSETERASE", o.erase ? "1" : "0"); });
    ed.editDoc([&](ZorvaDocument& d) { d.setVariable("OFFSETLAYER", o.currentLayer ? "Current" : "Source"); });
}

// The distance prompt with its options, asked until it settles; nothing when
// the user leaves the command there.
Task<std::optional<OffsetOptions>> askDistance(Editor& ed, OffsetOptions o) {
    const double remembered = ed.settings.offsetDistance;
    for (;;) {
        InputRequest request;
        request.message = "Specify offset distance";
        request.kinds = {Kind::distance, Kind::point, Kind::keyword};
        request.keywords = {"Through", "Erase", "Layer"};
        if (!o.through) request.defaultValue = fmt(remembered, 4);
        request.allowEmpty = true;
        const CommandInput answer = co_await ed.ask(std::move(request));

        std::optional<double> candidate;
        if (const double* v = answer.asNumber()) {
            candidate = *v;
        } else if (const Vec2* p = answer.asPoint()) {
            const Vec2 from = *p;
            Task<Editor::PointAnswer> second = ed.getPoint("Specify second point", from, {}, nullptr);
            const Editor::PointAnswer to = co_await std::move(second);
            if (!to.point()) throw CommandError::cancelled();
            candidate = from.distance(*to.point());
        } else if (answer.is(CommandInput::Case::enter)) {
            if (o.through) co_return o;
            candidate = remembered;
        } else if (answer.is(CommandInput::Case::cancel)) {
            throw CommandError::cancelled();
        } else if (const std::string* k = answer.asKeyword(); k && *k == "Through") {
            o.through = true;
            co_return o;
        } else if (k && *k == "Erase") {
            Task<std::optional<std::string>> asking = ed.getKeyword(
                "Erase source object after offsetting?", {"Yes", "No"}, std::string(o.erase ? "Yes" : "No"));
            const std::optional<std::string> yes = co_await std::move(asking);
            o.erase = yes == "Yes";
            continue;
        } else if (k && *k == "Layer") {
            Task<std::optional<std::string>> asking = ed.getKeyword(
                "Enter layer option for offset objects", {"Current", "Source"},
                std::string(o.currentLayer ? "Current" : "Source"));
            const std::optional<std::string> current = co_await std::move(asking);
            o.currentLayer = current == "Current";
            continue;
        } else {
            // Another keyword, a text or a selection.
            if (o.through) co_return o;
            co_return std::nullopt;
        }

        if (!(*candidate > 0)) {
            ed.print("Value must be positive.");
            continue;
        }
        o.through = false;
        o.distance = *candidate;
        co_return o;
    }
}

}  // namespace

Task<void> offsetCommand(Editor& ed) {
    ed.setSelection({});
    OffsetOptions start;
    start.through = ed.doc().variable("OFFSETMODE") == "Through";
    start.erase = ed.doc().variable("OFFSETERASE") == "1";
    start.currentLayer = ed.doc().variable("OFFSETLAYER") == "Current";

    Task<std::optional<OffsetOptions>> asking = askDistance(ed, start);
    const std::optional<OffsetOptions> settled = co_await std::move(asking);
    if (!settled) co_return;
    const OffsetOptions o = *settled;
    if (!o.through) ed.settings.offsetDistance = o.distance;
    writeOptions(ed, o);

    std::vector<std::int64_t> copies;  // made in this run, oldest first
    for (;;) {
        std::vector<std::string> keywords{"Exit"};
        if (!copies.empty()) keywords.push_back("Undo");
        Task<PickHelpers::PickAnswer> picking =
            PickHelpers::pickObject(ed, "Select object to offset", keywords, EditSupport::entityFilter(ed));
        const PickHelpers::PickAnswer answer = co_await std::move(picking);
        if (const std::string* k = answer.keywordText(); k && *k == "Undo") {
            if (copies.empty()) co_return;
            const std::int64_t last = copies.back();
            copies.pop_back();
            ed.editDoc([last](ZorvaDocument& d) { d.remove({last}); });
            continue;
        }
        const PickHelpers::Pick* pick = answer.pick();
        if (!pick) co_return;  // Enter, Exit, or the pick prompt gave up
        const std::int64_t id = pick->id;
        const std::optional<Entity> source = ed.doc().entity(id);
        if (!source) continue;

        InputRequest side;
        side.message = o.through ? "Specify through point" : "Specify point on side to offset";
        side.kinds = {Kind::point};
        side.allowEmpty = true;
        const Geometry sourceGeometry = source->geometry;
        side.preview = [sourceGeometry, o](Vec2 cursor) {
            std::vector<Geometry> shown;
            if (auto g = offsetCopy(sourceGeometry, o.through, o.distance, cursor, nullptr)) shown.push_back(*g);
            return shown;
        };
        const CommandInput sideAnswer = co_await ed.ask(std::move(side));
        const Vec2* at = sideAnswer.asPoint();
        if (!at) throw CommandError::cancelled();

        const std::optional<Geometry> copy = offsetCopy(sourceGeometry, o.through, o.distance, *at, &ed.doc());
        if (!copy) {
            ed.print("Unable to offset that object.");
            continue;
        }
        Entity made = *source;
        made.geometry = *copy;
        if (o.currentLayer) made.layer = ed.doc().currentLayer;
        std::int64_t newId = 0;
        ed.editDoc([&](ZorvaDocument& d) { newId = d.add(std::move(made)); });
        copies.push_back(newId);
        if (o.erase) ed.editDoc([id](ZorvaDocument& d) { d.remove({id}); });
    }
}

}  // namespace zorva::ModifyCommands
