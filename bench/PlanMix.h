#pragma once
// The entity mix of the large-drawing benchmarks, in the proportions plans
// are made of: mostly lines and polylines, then arcs, circles, texts and
// dimensions, with a few hatches, block inserts and solids. Entity i sits in
// a grid of 1,000 columns, 10 units apart.

#include "engine/Model/Entity.h"
#include "engine/Model/Solid.h"

#include <string>

namespace zorva::PlanMix {

constexpr int kEntityCount = 100'000;

inline Geometry geometry(int i) {
    double x = (i % 1000) * 10.0, y = (i / 1000) * 10.0;
    switch (i % 20) {
        case 0: case 1: case 2: case 3: case 4: case 5: case 6:
            return LineGeom{{x, y}, {x + 250.5, y + 0.25}};
        case 7: case 8: case 9: {
            PolylineGeom p;
            for (int k = 0; k < 6; ++k) p.vertices.push_back({{x + k * 12.5, y + (k % 2) * 7.0}, k == 3 ? 0.4 : 0.0});
            p.closed = i % 2 == 0;
            return p;
        }
        case 10: case 11:
            return ArcGeom{{x, y}, 75, 0.25, 2.5};
        case 12:
            return CircleGeom{{x, y}, 40};
        case 13: case 14:
            return TextGeom{{x, y}, 2.5, 0, "Room " + std::to_string(i), "Standard", HAlign::left, VAlign::baseline, 0};
        case 15: case 16:
            return DimensionGeom{DimKind::linear, {{x, y}, {x + 300, y}, {x + 150, y + 50}}, std::nullopt,
                                 std::nullopt, "ISO-25"};
        case 17:
            return HatchGeom{{{{{x, y}, 0}, {{x + 100, y}, 0}, {{x + 100, y + 100}, 0}, {{x, y + 100}, 0}}},
                             "ANSI31", 1, 0, std::nullopt};
        case 18:
            return InsertGeom{"Door-900", {x, y}, {1, 1}, 0, {{"TAG", "D" + std::to_string(i)}}};
        default: {
            SolidGeom s;
            s.kind = SolidGeom::Kind::box;
            s.origin = {x, y, 0};
            s.size = {200, 300, 2700};
            return s;
        }
    }
}

}  // namespace zorva::PlanMix
