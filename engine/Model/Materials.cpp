#include "engine/Model/Materials.h"

#include "engine/Math/JsonCoding.h"

namespace zorva {

namespace {

// Every built-in material is opaque in colour, untextured, with a texture
// scale of one metre.
Material builtInMaterial(const char* name, double r, double g, double b, double roughness, double metalness,
                 double transparency, const char* cutPattern) {
    return Material{
        .name = name,
        .color = RGBA(r, g, b, 1),
        .roughness = roughness,
        .metalness = metalness,
        .transparency = transparency,
        .texture = std::nullopt,
        .textureScale = 1000,
        .cutPattern = cutPattern,
    };
}

}  // namespace

const std::vector<Material>& Material::library() {
    static const std::vector<Material> table = {
        builtInMaterial("Concrete", 0.72, 0.72, 0.70, 0.9, 0, 0, "AR-CONC"),
        builtInMaterial("Brick", 0.62, 0.30, 0.22, 0.85, 0, 0, "ANSI31"),
        builtInMaterial("Plaster", 0.95, 0.94, 0.91, 0.9, 0, 0, "SOLID"),
        builtInMaterial("Wood", 0.64, 0.46, 0.29, 0.6, 0, 0, "ANSI32"),
        builtInMaterial("Glass", 0.62, 0.78, 0.86, 0.05, 0, 0.7, "SOLID"),
        builtInMaterial("Steel", 0.55, 0.57, 0.60, 0.35, 1, 0, "ANSI37"),
        builtInMaterial("Aluminium", 0.80, 0.81, 0.83, 0.3, 1, 0, "SOLID"),
        builtInMaterial("Roof Tiles", 0.55, 0.22, 0.16, 0.8, 0, 0, "SOLID"),
        builtInMaterial("Stone", 0.66, 0.63, 0.57, 0.9, 0, 0, "AR-SAND"),
        builtInMaterial("Insulation", 0.95, 0.85, 0.40, 1, 0, 0, "INSUL"),
        builtInMaterial("Grass", 0.35, 0.55, 0.25, 1, 0, 0, "SOLID"),
        builtInMaterial("Tiles", 0.88, 0.88, 0.86, 0.3, 0, 0, "SOLID"),
    };
    return table;
}

void hashAppend(Hasher& h, const Material& v) {
    hashAppend(h, v.name);
    hashAppend(h, v.color);
    hashAppend(h, v.roughness);
    hashAppend(h, v.metalness);
    hashAppend(h, v.transparency);
    hashAppend(h, v.texture);
    hashAppend(h, v.textureScale);
    hashAppend(h, v.cutPattern);
}

boost::json::value toJson(const Material& v) {
    Json::ObjectWriter w;
    w.set("name", v.name)
        .set("color", v.color)
        .set("roughness", v.roughness)
        .set("metalness", v.metalness)
        .set("transparency", v.transparency)
        .setOptional("texture", v.texture)
        .set("textureScale", v.textureScale)
        .set("cutPattern", v.cutPattern);
    return w.take();
}

void fromJson(const boost::json::value& j, Material& v) {
    Json::ObjectReader r(j);
    r.required("name", v.name);
    r.required("color", v.color);
    r.required("roughness", v.roughness);
    r.required("metalness", v.metalness);
    r.required("transparency", v.transparency);
    r.optional("texture", v.texture);
    r.required("textureScale", v.textureScale);
    r.required("cutPattern", v.cutPattern);
}

}  // namespace zorva
