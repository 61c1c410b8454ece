#pragma once
// Rows of the material table: what renderers and plan and section drawings
// need of a surface. Building elements and element types name their material;
// the document looks it up by name ignoring letter case.

#include "engine/Math/Hash.h"
#include "engine/Model/Color.h"

#include <boost/json/fwd.hpp>

#include <optional>
#include <string>
#include <vector>

namespace zorva {

// Surface values run 0 to 1 by convention; nothing clamps them.
struct Material {
    std::string name;
    RGBA color;
    double roughness = 0;     // 0 glossy, 1 fully rough
    double metalness = 0;     // 0 not metallic, 1 metal
    double transparency = 0;  // drawn with opacity 1 - transparency
    std::optional<std::string> texture;  // texture image; absent means none
    double textureScale = 0;
    // Hatch pattern drawn where the material is cut; "SOLID" is a solid fill.
    std::string cutPattern;

    // The twelve built-in materials, "Concrete" first; built once, never changed.
    static const std::vector<Material>& library();

    friend bool operator==(const Material&, const Material&) = default;
};

void hashAppend(Hasher& h, const Material& v);

// "texture" is optional; every other key is required.
boost::json::value toJson(const Material& v);
void fromJson(const boost::json::value& j, Material& v);

}  // namespace zorva
