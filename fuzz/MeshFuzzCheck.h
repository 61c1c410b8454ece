#pragma once
// What every mesh reader's fuzz target checks of its result: each entity a
// mesh solid whose triangles name existing vertices. A violation aborts, so
// libFuzzer keeps the input.

#include "engine/Model/Entity.h"
#include "engine/Model/Solid.h"

#include <cstdlib>
#include <vector>

namespace zorva::MeshFuzz {

inline void checkEntities(const std::vector<Entity>& entities) {
    for (const Entity& e : entities) {
        const SolidGeom* solid = e.geometry.as<SolidGeom>();
        if (!solid || solid->kind != SolidGeom::Kind::mesh || solid->meshTriangles.size() % 3) std::abort();
        for (std::int64_t i : solid->meshTriangles)
            if (i < 0 || std::size_t(i) >= solid->meshVertices.size()) std::abort();
    }
}

}  // namespace zorva::MeshFuzz
