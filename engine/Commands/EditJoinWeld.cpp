// JOIN and WELD: selected curves that meet end to end merged by the kernel
// (JOIN: lines, arcs and open polylines into a line, arc, circle or
// polyline, ends meeting within a millionth of their extent; WELD: also
// splines and elliptical arcs, always into polylines, ends meeting within the
// typed fuzz distance).
//
// Only the curves that went into a merged result are replaced: they are
// removed and the result is added as a new entity with the first selected
// entity's layer, colour, line type, weight and props. A curve that merged
// with nothing keeps its id, attributes and every link to it.

#include "engine/Commands/EditCommands.h"

#include "engine/Commands/Editor.h"
#include "engine/Commands/ModifyHelpers.h"
#include "engine/Commands/PickHelpers.h"
#include "engine/Geometry/Construct.h"
#include "engine/Geometry/Modify.h"
#include "engine/Math/Format.h"

#include <cmath>
#include <set>

namespace zorva {

namespace {

using Ids = std::vector<std::int64_t>;
using Sources = std::vector<std::vector<std::size_t>>;

std::vector<Entity> entitiesOf(const ZorvaDocument& doc, const Ids& ids) {
    std::vector<Entity> out;
    out.reserve(ids.size());
    for (std::int64_t id : ids)
        if (auto index = doc.entityIndex(id)) out.push_back(doc.entities[*index]);
    return out;
}

std::vector<Geometry> geometriesOf(const std::vector<Entity>& entities) {
    std::vector<Geometry> out;
    out.reserve(entities.size());
    for (const Entity& e : entities) out.push_back(e.geometry);
    return out;
}

// The merged results (two or more sources) replace their sources, as new
// entities made from the template, in result order; one document change.
void replaceMerged(Editor& ed, const std::vector<Entity>& inputs, const std::vector<Geometry>& results,
                   const Sources& sources, const Entity& templ) {
    std::set<std::int64_t> gone;
    for (const auto& used : sources)
        if (used.size() >= 2)
            for (std::size_t i : used) gone.insert(inputs[i].id);
    ed.editDoc([&](ZorvaDocument& doc) {
        doc.remove(gone);
        for (std::size_t r = 0; r < results.size(); ++r) {
            if (sources[r].size() < 2) continue;
            Entity e = templ;
            e.geometry = results[r];
            doc.add(std::move(e));
        }
    });
}

}  // namespace

Task<void> ModifyCommands::joinCommand(Editor& ed) {
    Task<Ids> selecting = PickHelpers::getEntitySelection(ed, "Select source object or multiple objects to join at once");
    const Ids ids = co_await std::move(selecting);
    const std::vector<Entity> inputs = entitiesOf(ed.doc(), ids);
    if (inputs.size() < 2) throw CommandError::invalid("Select at least two objects to join.");

    Sources sources;
    const std::vector<Geometry> results = Modify::join(geometriesOf(inputs), &sources);
    if (results.size() >= inputs.size() || !ModifyHelpers::allFinite(results)) {
        ed.print("0 objects joined.");
        co_return;
    }
    replaceMerged(ed, inputs, results, sources, inputs.front());
    ed.setSelection({});
    ed.print(std::to_string(inputs.size()) + " objects joined into " + std::to_string(results.size()) + ".");
}

Task<void> ModifyToolCommands::weldCommand(Editor& ed) {
    Task<Ids> selecting = PickHelpers::getEntitySelection(ed, "Select curves to weld");
    const Ids ids = co_await std::move(selecting);

    const double remembered = ModifyHelpers::numberVariable(ed.doc(), "WELDFUZZ").value_or(0.01);
    InputRequest req;
    req.message = "Specify fuzz distance";
    req.kinds = {InputRequest::Kind::distance, InputRequest::Kind::point};
    req.defaultValue = fmt(remembered, 4);
    req.allowEmpty = true;
    const CommandInput answer = co_await ed.ask(std::move(req));
    if (answer.is(CommandInput::Case::cancel)) throw CommandError::cancelled();
    double fuzz = 0.01;
    if (const double* v = answer.asNumber()) {
        if (std::isfinite(*v)) fuzz = *v;
    } else if (const Vec2* p = answer.asPoint()) {
        const Vec2 first = *p;
        Task<Vec2> second = ed.requirePoint("Specify second point", first, nullptr);
        const Vec2 q = co_await std::move(second);
        fuzz = first.distance(q);
    } else if (answer.is(CommandInput::Case::enter)) {
        fuzz = remembered;
    }
    ModifyHelpers::storeNumberVariable(ed, "WELDFUZZ", fuzz);

    const std::vector<Entity> inputs = entitiesOf(ed.doc(), ids);
    if (inputs.size() < 2) co_return;
    const double tol = fuzz > 1e-9 ? fuzz : 1e-9;
    const double sampling = ModifyHelpers::numberVariable(ed.doc(), "CONVERTTOL").value_or(1);
    Sources sources;
    const std::vector<Geometry> results =
        Construct::weld(geometriesOf(inputs), tol, sampling, &ed.doc(), &sources);
    if (results.size() >= inputs.size() || !ModifyHelpers::allFinite(results)) {
        ed.print("Nothing to weld.");
        co_return;
    }
    replaceMerged(ed, inputs, results, sources, inputs.front());
    ed.print(std::to_string(inputs.size()) + " object(s) welded into " + std::to_string(results.size()) + ".");
}

}  // namespace zorva
