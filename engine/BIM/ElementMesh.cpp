// The per-element entry of the mesh builder: the shaper a later subsystem
// registered for the kind, else the builder's own rule. Every group carries
// the element's id and its kind word ("wall", "door", "curtainWall"...),
// except wall sweeps ("wallSweep") and groups made by delegated builders.

#include "engine/BIM/ElementRules.h"

#include "engine/BIM/BIMContext.h"

namespace zorva {

namespace ElementRules {

Start::Start(const BIMElement& e, const BIMContext& c)
    : element(e), ctx(c), doc(c.doc()), u(MeshBuilder::unitScale(c.doc())), elev(c.levelElevation(e.level)),
      kind(e.typeName()) {}

std::string Start::material(const char* fallback) const { return element.material.value_or(fallback); }

std::string Start::prop(const char* key, const std::string& fallback) const {
    auto it = element.props.find(key);
    return it == element.props.end() ? fallback : it->second;
}

void emitGroup(GroupList& out, MeshAcc&& acc, const Start& s, const std::string& kind, const std::string& material) {
    if (auto group = std::move(acc).group(s.element.id, kind, material)) out.push_back(std::move(*group));
}

std::optional<WallFrame> frameOf(const BIMElement& wall, const BIMContext& ctx) {
    if (const WallFrame* f = ctx.frame(wall.id)) return *f;
    if (const auto* g = std::get_if<WallGeom>(&wall.geometry.value)) return WallFrame::make(wall.id, wall.level, *g);
    return std::nullopt;
}

}  // namespace ElementRules

namespace MeshBuilder {

std::vector<MeshGroup> groups(const BIMElement& element, const BIMContext& ctx) {
    const auto& shaper = MeshServices::hooks().shapers[element.geometry.value.index()];
    if (shaper)
        if (auto made = shaper(element, ctx)) return std::move(*made);
    const ElementRules::Start s(element, ctx);
    return std::visit(
        [&](const auto& g) -> std::vector<MeshGroup> {
            using G = std::decay_t<decltype(g)>;
            if constexpr (std::is_same_v<G, WallGeom>) return ElementRules::wall(s, g);
            else if constexpr (std::is_same_v<G, OpeningGeom>) return ElementRules::opening(s, g);
            else if constexpr (std::is_same_v<G, CurtainWallGeom>) return ElementRules::curtainWall(s, g);
            else if constexpr (std::is_same_v<G, SlabGeom>) return ElementRules::slab(s, g);
            else if constexpr (std::is_same_v<G, RoofGeom>) return ElementRules::roof(s, g);
            else if constexpr (std::is_same_v<G, ColumnGeom>) return ElementRules::column(s, g);
            else if constexpr (std::is_same_v<G, BeamGeom>) return ElementRules::beam(s, g);
            else if constexpr (std::is_same_v<G, StairGeom>) return ElementRules::stair(s, g);
            else if constexpr (std::is_same_v<G, RailingGeom>) return ElementRules::railing(s, g);
            else if constexpr (std::is_same_v<G, ComponentGeom>) return ElementRules::component(s, g);
            else return {};
        },
        element.geometry.value);
}

}  // namespace MeshBuilder
}  // namespace zorva
