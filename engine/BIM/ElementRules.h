#pragma once
// Internal to the mesh builder: the meshing rule of each element kind, as
// MeshBuilder::groups dispatches them, and what the rules share.

#include "engine/BIM/MeshBuilder.h"
#include "engine/BIM/MeshHooks.h"

#include <optional>
#include <string>
#include <vector>

namespace zorva {

class BIMContext;
struct WallFrame;

namespace ElementRules {

// What every rule of one element starts from.
struct Start {
    const BIMElement& element;
    const BIMContext& ctx;
    const ZorvaDocument& doc;
    double u = 1;       // drawing units per millimetre
    double elev = 0;    // the element's level elevation
    std::string kind;   // BIMElement::typeName()

    Start(const BIMElement& element, const BIMContext& ctx);
    // The element's material, else the fallback.
    std::string material(const char* fallback) const;
    // A prop, else the fallback.
    std::string prop(const char* key, const std::string& fallback) const;
};

// Appends the group of an accumulator when it holds triangles.
void emitGroup(GroupList& out, MeshAcc&& acc, const Start& s, const std::string& kind, const std::string& material);
// A wall's frame from the context, else made from the element.
std::optional<WallFrame> frameOf(const BIMElement& wall, const BIMContext& ctx);

GroupList wall(const Start& s, const WallGeom& g);
GroupList opening(const Start& s, const OpeningGeom& g);
GroupList curtainWall(const Start& s, const CurtainWallGeom& g);
GroupList slab(const Start& s, const SlabGeom& g);
GroupList roof(const Start& s, const RoofGeom& g);
GroupList column(const Start& s, const ColumnGeom& g);
GroupList beam(const Start& s, const BeamGeom& g);
GroupList stair(const Start& s, const StairGeom& g);
GroupList railing(const Start& s, const RailingGeom& g);
GroupList component(const Start& s, const ComponentGeom& g);

}  // namespace ElementRules
}  // namespace zorva
