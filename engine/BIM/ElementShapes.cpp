#include "engine/BIM/ElementShapes.h"

#include "engine/BIM/MeshHooks.h"
#include "engine/BIM/RoofSlabDetails.h"
#include "engine/BIM/Round7Shapes.h"
#include "engine/BIM/StraightSkeleton.h"
#include "engine/BIM/SweepMesh.h"
#include "engine/BIM/WallPlies.h"
#include "engine/BIM/WallShapes.h"

namespace zorva::ElementShapes {

void install() {
    MeshHooks& hooks = MeshServices::hooks();
    hooks.jointMapper = WallShapes::jointMapper;
    hooks.applyMapping = WallShapes::shape;
    hooks.profileSolid = WallShapes::profileSolid;
    hooks.profileEdges = WallShapes::profileEdges;
    hooks.trimToSolid = WallShapes::trim;
    hooks.wallBands = [](const BIMElement& e, const ZorvaDocument& doc, double h) {
        if (const auto* g = std::get_if<WallGeom>(&e.geometry.value)) return WallPlies::bands(*g, doc, h);
        return std::vector<WallBand>{WallBand{std::nullopt, h, -h}};
    };
    hooks.plyClip = WallPlies::clip;
    hooks.revealCutter = WallPlies::revealCutter;
    hooks.plySubtract = WallPlies::subtract;
    hooks.sweep = SweepMesh::sweep;
    hooks.slabDetailGroups = SlabDetails::groups;
    hooks.roofDetailGroups = RoofDetails::groups;
    hooks.extrusionFaces = [](const RoofGeom& roof) -> std::optional<RoofShape> {
        if (!roof.extrusion) return std::nullopt;
        return Round7Shapes::extrusionFaces(*roof.extrusion);
    };
    hooks.tinFaces = Round7Shapes::tinFaces;
    hooks.slabEdgeGroups = Round7Shapes::slabEdgeGroups;
    hooks.skylightGroups = RoofDetails::skylightGroups;
    hooks.sketchLayout = [](const StairGeom& stair) -> std::optional<StairLayout> {
        if (!stair.sketchRisers) return std::nullopt;
        return Round7Shapes::sketchLayout(*stair.sketchRisers);
    };
    hooks.straightSkeleton = [](const std::vector<Vec2>& outline) {
        std::vector<SkeletonFace> out;
        for (auto& face : StraightSkeleton::faces(outline))
            out.push_back({static_cast<std::size_t>(face.edge), std::move(face.poly)});
        return out;
    };
}

}  // namespace zorva::ElementShapes
