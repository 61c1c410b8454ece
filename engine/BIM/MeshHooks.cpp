#include "engine/BIM/MeshHooks.h"

#include "engine/BIM/MeshBuilder.h"
#include "engine/Geometry/GeometryServices.h"

namespace zorva::MeshServices {

MeshHooks& hooks() {
    static MeshHooks table;
    return table;
}

void connectGeometryHooks() {
    GeometryServices::hooks().entityMeshes = [](const Entity& entity, const ZorvaDocument& doc) {
        std::vector<MeshPiece> out;
        for (const MeshGroup& g : MeshBuilder::groups(entity, doc)) {
            MeshPiece piece;
            const auto& m = g.mesh;
            for (std::size_t i = 0; i + 2 < m.indices.size(); i += 3)
                piece.triangles.push_back({m.positions[m.indices[i]], m.positions[m.indices[i + 1]], m.positions[m.indices[i + 2]]});
            piece.edges = g.edges;
            out.push_back(std::move(piece));
        }
        return out;
    };
}

}  // namespace zorva::MeshServices
