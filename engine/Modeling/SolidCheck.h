#pragma once
// Checking, cleaning and separating mesh solids: what keeps a soup from
// being a closed, consistently oriented solid, worded in one line; a soup
// welded, rid of degenerate and duplicate faces and oriented outward piece by
// piece; a solid split into its bodies. Pure functions; none throws.

#include "engine/Geometry/CSG.h"

#include <string>
#include <vector>

namespace zorva {

struct SolidGeom;

namespace SolidCheck {

struct Report {
    int triangles = 0;         // after welding
    int vertices = 0;          // after welding
    int degenerate = 0;        // input triangles of negligible area for the soup's scale
    int openEdges = 0;         // used once
    int nonManifoldEdges = 0;  // used three or more times
    int flippedEdges = 0;      // used twice the same way
    int components = 0;        // groups of triangles sharing vertices
    double volume = 0;         // of the input soup

    bool closed() const;
    bool valid() const;
    // "Valid closed solid: 12 faces, 1 body(ies)." or "Problems: ...".
    std::string summary() const;
    friend bool operator==(const Report&, const Report&) = default;
};

// The solid's tessellation as the mesh builder draws it.
TriangleSoup triangles(const SolidGeom& solid);
Report report(const TriangleSoup& soup, double tolerance);
TriangleSoup clean(const TriangleSoup& soup, double tolerance);
// Triangle numbers grouped by shared vertices; groups by their lowest number.
std::vector<std::vector<int>> components(const std::vector<Vec3>& vertices, const std::vector<std::int64_t>& triangles);
// One mesh solid per body.
std::vector<SolidGeom> separate(const SolidGeom& solid);

}  // namespace SolidCheck
}  // namespace zorva
