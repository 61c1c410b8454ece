#pragma once
// The built-in component library: the catalogue of 46 point families
// (furniture, casework, appliances, sanitary fixtures, entourage, planting,
// site, electrical, lighting, communication and mechanical devices, vertical
// circulation, trusses) and the 5 run families drawn along a path, found by
// id, name or alias; the 13 materials their parts use; and the part builder
// with its primitives, which every built-in component's recipe fills.
//
// The component frame: millimetres, x across the width W, y along the depth
// D, z up from the component's base, the footprint centred on the origin,
// fronts facing −y. Tables are built once, on first use from any thread,
// and are read-only afterwards.

#include "engine/BIM/MeshAcc.h"

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zorva {

struct Material;
struct ZorvaDocument;

struct ComponentFamily {
    std::string id;        // lower case, words joined by "-"
    std::string name;      // shown as a fixture's type
    std::string category;
    Vec3 size;             // default width, depth, height in millimetres
    double baseOffset = 0; // default height above the level, millimetres
    std::vector<std::string> aliases;

    friend bool operator==(const ComponentFamily&, const ComponentFamily&) = default;
};

// One line of a component's plan symbol in its own plan frame. Outline
// lines are drawn heavier than inner detail; hidden lines dashed.
struct ComponentSymbolLine {
    std::vector<Vec2> points;
    bool closed = false;
    bool outline = false;
    bool hidden = false;

    friend bool operator==(const ComponentSymbolLine&, const ComponentSymbolLine&) = default;
};

namespace ComponentLibrary {

// The catalogue in its fixed order; the families drawn along a path; the
// materials of the built-in parts (besides the standard Wood, Steel,
// Aluminium and Glass).
const std::vector<ComponentFamily>& families();
const std::vector<ComponentFamily>& runFamilies();
const std::vector<Material>& materials();

// The text lower-cased with only its letters and numbers kept ("Single Bed",
// "single-bed" and "SINGLE_BED" all give "singlebed").
std::string lookupKey(std::string_view text);
// The first catalogue family whose id, name or an alias has the text's key;
// none for no text, an empty key or no match. Run families are not searched.
std::optional<ComponentFamily> family(const std::optional<std::string>& text);
// The run family of exactly that id (case and all).
std::optional<ComponentFamily> runFamily(const std::optional<std::string>& id);
// Appends the library materials the document lacks (names ignoring case);
// existing materials are never changed.
void ensureMaterials(ZorvaDocument& doc);

// n points (cx + r·cos a, cz + r·sin a), a = i·2π/n, without a closing repeat.
std::vector<Vec2> circleProfile(double cx, double cz, double r, int segments);

// The parts of one component while they are built: one accumulator per
// material, the materials in the order of their first use. A primitive
// whose extents are not real (NaN included) adds nothing, not even its
// material.
struct Parts {
    std::map<std::string, MeshAcc> meshes;
    std::vector<std::string> order;

    void acc(const std::string& material, const std::function<void(MeshAcc&)>& body);
    void box(const std::string& material, double x0, double x1, double y0, double y1, double z0, double z1);
    // A block with its vertical edges rounded by r (reduced to fit).
    void rbox(const std::string& material, double x0, double x1, double y0, double y1, double z0, double z1, double r);
    void cyl(const std::string& material, Vec2 centre, double r, double z0, double z1);
    void ellipsePrism(const std::string& material, Vec2 centre, double rx, double ry, double z0, double z1);
    void ellipsoid(const std::string& material, Vec3 centre, double rx, double ry, double rz);
    // A flat plate whose (x, z) profile stands at origin + x·ax + y·ay for y
    // between the offsets a and b.
    void plate(const std::string& material, const std::vector<Vec2>& profile, Vec2 origin, Vec2 ax, Vec2 ay, double a,
               double b);
};

}  // namespace ComponentLibrary
}  // namespace zorva
