// The whole-model build and the single-object entries.
//
// Filters, in order, for every element: a hidden or frozen layer (a layer
// that does not exist hides nothing); the phase filter while phasing is
// active (a demolished element shows only under "demolition"); "hasParts" =
// "1" (its parts are meshed instead); an isolated assembly it is not part
// of. Entities pass the layer and phase tests. The result is every element
// group, then every entity group, then the datums.

#include "engine/BIM/MeshBuilder.h"

#include "engine/BIM/Assemblies.h"
#include "engine/BIM/BIMContext.h"
#include "engine/BIM/BIMUpdaters.h"
#include "engine/BIM/MeshHooks.h"
#include "engine/Model/ModelSets.h"
#include "engine/Model/Phasing.h"

namespace zorva::MeshBuilder {

namespace {

bool phaseShows(const std::map<std::string, std::string>& props, const ZorvaDocument& doc, Phasing::Filter filter) {
    const Phasing::Status status = Phasing::status(props, doc);
    if (status == Phasing::Status::demolished) return filter == Phasing::Filter::demolition;
    return Phasing::visible(status, filter);
}

std::vector<MeshGroup> entityItemGroups(const Entity& e, const ZorvaDocument& doc) {
    if (e.props.count("sketch"))
        if (const auto& hook = MeshServices::hooks().sketchEdges)
            if (auto lines = hook(e, doc)) {
                if (lines->empty()) return {};
                return {MeshGroup(e.id, "sketch", "Datum", Mesh{}, std::move(*lines))};
            }
    return entityGroups(e.geometry, e.id, e.layer, e.props, doc, 0);
}

}  // namespace

double unitScale(const ZorvaDocument& doc) { return 1 / mm(doc.units); }

BuildPlan plan(const ZorvaDocument& doc) {
    BuildPlan p;
    p.model = ModelSets::visibleModel(BIMUpdaters::regenerated(doc));
    p.ctx = BIMContext::shared(p.model);
    const ZorvaDocument& m = p.model;
    const bool phased = Phasing::isActive(m);
    const Phasing::Filter filter = Phasing::filter(m);
    const auto isolated = m.variable("ISOLATEASSEMBLY");
    const bool isolating = isolated && !isolated->empty();
    for (const BIMElement& e : m.elements) {
        if (p.ctx->layerHidden(e.layer)) continue;
        if (phased && !phaseShows(e.props, m, filter)) continue;
        if (auto parts = e.props.find("hasParts"); parts != e.props.end() && parts->second == "1") continue;
        if (isolating && !Assemblies::shown(e, m)) continue;
        p.elements.push_back(&e);
    }
    for (const Entity& e : m.entities) {
        if (p.ctx->layerHidden(e.layer)) continue;
        if (phased && !phaseShows(e.props, m, filter)) continue;
        p.entities.push_back(&e);
    }
    p.datums = m.variable("DATUMS3D") == "1";
    return p;
}

std::vector<MeshGroup> BuildPlan::itemGroups(std::size_t i) const {
    if (i < elements.size()) return groups(*elements[i], *ctx);
    return entityItemGroups(*entities[i - elements.size()], model);
}

std::vector<MeshGroup> build(const ZorvaDocument& doc) {
    const BuildPlan p = plan(doc);
    std::vector<MeshGroup> out;
    for (std::size_t i = 0; i < p.itemCount(); ++i) {
        auto groups = p.itemGroups(i);
        out.insert(out.end(), std::make_move_iterator(groups.begin()), std::make_move_iterator(groups.end()));
    }
    if (p.datums) {
        auto datums = datumGroups(p.model);
        out.insert(out.end(), std::make_move_iterator(datums.begin()), std::make_move_iterator(datums.end()));
    }
    return out;
}

std::vector<MeshGroup> groups(const Entity& entity, const ZorvaDocument& doc) { return entityItemGroups(entity, doc); }

std::vector<MeshGroup> groups(const BIMElement& element, const ZorvaDocument& doc) {
    return groups(element, *BIMContext::shared(doc));
}

}  // namespace zorva::MeshBuilder
