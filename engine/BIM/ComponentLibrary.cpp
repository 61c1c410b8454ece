#include "engine/BIM/ComponentLibrary.h"

#include "engine/BIM/MeshBuilder.h"
#include "engine/Geometry/PointLists.h"
#include "engine/Math/TextCase.h"
#include "engine/Math/Utf8.h"
#include "engine/Model/Document.h"
#include "engine/Model/Materials.h"
#include "engine/Model/Solid.h"

#include <unicode/uchar.h>

#include <cmath>

namespace zorva::ComponentLibrary {

namespace {

ComponentFamily catalogueRow(std::string id, std::string name, std::string category, Vec3 size, double base,
                             std::vector<std::string> aliases = {}) {
    return {std::move(id), std::move(name), std::move(category), size, base, std::move(aliases)};
}

Material libraryMaterial(std::string name, double r, double g, double b, double roughness, double metalness,
                         std::string cutPattern) {
    Material m;
    m.name = std::move(name);
    m.color = RGBA(r, g, b, 1);
    m.roughness = roughness;
    m.metalness = metalness;
    m.transparency = 0;
    m.textureScale = 1000;
    m.cutPattern = std::move(cutPattern);
    return m;
}

}  // namespace

const std::vector<ComponentFamily>& families() {
    static const std::vector<ComponentFamily> table{
        catalogueRow("bed-single", "Single Bed", "Furniture", {900, 2000, 500}, 0, {"SingleBed"}),
        catalogueRow("bed-double", "Double Bed", "Furniture", {1600, 2000, 500}, 0, {"Bed", "DoubleBed"}),
        catalogueRow("sofa", "Sofa", "Furniture", {2000, 900, 800}, 0, {"Couch"}),
        catalogueRow("armchair", "Armchair", "Furniture", {850, 850, 800}, 0),
        catalogueRow("chair", "Chair", "Furniture", {450, 500, 900}, 0),
        catalogueRow("table", "Dining Table", "Furniture", {1600, 900, 750}, 0, {"Table", "DiningTable"}),
        catalogueRow("table-round", "Round Table", "Furniture", {1000, 1000, 750}, 0, {"RoundTable"}),
        catalogueRow("coffee-table", "Coffee Table", "Furniture", {1100, 600, 400}, 0, {"CoffeeTable"}),
        catalogueRow("desk", "Desk", "Furniture", {1400, 700, 750}, 0),
        catalogueRow("wardrobe", "Wardrobe", "Casework", {1200, 600, 2200}, 0, {"Closet"}),
        catalogueRow("bookshelf", "Bookshelf", "Furniture", {900, 350, 2000}, 0, {"Shelf", "Bookcase"}),
        catalogueRow("nightstand", "Nightstand", "Furniture", {450, 400, 500}, 0, {"BedsideTable"}),
        catalogueRow("kitchen-base", "Kitchen Base Units", "Casework", {2400, 600, 900}, 0, {"Kitchen", "BaseCabinet"}),
        catalogueRow("kitchen-wall", "Kitchen Wall Units", "Casework", {2400, 350, 700}, 1450,
                     {"WallCabinet", "UpperCabinet"}),
        catalogueRow("kitchen-sink", "Kitchen Sink Unit", "Casework", {1000, 600, 900}, 0, {"SinkUnit"}),
        catalogueRow("fridge", "Refrigerator", "Appliances", {600, 650, 1850}, 0, {"Refrigerator"}),
        catalogueRow("range", "Cooker", "Appliances", {600, 600, 900}, 0, {"Cooker", "Stove", "Oven"}),
        catalogueRow("washer", "Washing Machine", "Appliances", {600, 600, 850}, 0, {"WashingMachine"}),
        catalogueRow("wc", "WC", "Plumbing", {380, 700, 800}, 0, {"Toilet"}),
        catalogueRow("basin", "Washbasin", "Plumbing", {600, 450, 850}, 0, {"Sink", "Lavatory", "Washbasin"}),
        catalogueRow("shower", "Shower", "Plumbing", {900, 900, 2000}, 0),
        catalogueRow("bath", "Bathtub", "Plumbing", {700, 1700, 550}, 0, {"Bathtub", "Tub"}),
        catalogueRow("car", "Car", "Entourage", {1800, 4500, 1500}, 0),
        catalogueRow("person-standing", "Person Standing", "Entourage", {500, 300, 1750}, 0,
                     {"Person", "People", "Man", "Woman", "Standing"}),
        catalogueRow("person-walking", "Person Walking", "Entourage", {500, 650, 1750}, 0, {"Walking", "Pedestrian"}),
        catalogueRow("person-child", "Child", "Entourage", {330, 220, 1150}, 0, {"Kid"}),
        catalogueRow("bicycle", "Bicycle", "Entourage", {600, 1750, 1050}, 0, {"Bike", "Cycle"}),
        catalogueRow("tree", "Tree", "Planting", {4000, 4000, 6000}, 0),
        catalogueRow("shrub", "Shrub", "Planting", {1200, 1200, 1000}, 0, {"Bush"}),
        catalogueRow("parking", "Parking Space", "Site", {2500, 5000, 5}, 0, {"ParkingSpace"}),
        catalogueRow("outlet", "Power Outlet", "Electrical", {80, 45, 80}, 300, {"Receptacle", "Socket"}),
        catalogueRow("switch", "Light Switch", "Electrical", {80, 45, 80}, 1100, {"Switch"}),
        catalogueRow("light-ceiling", "Ceiling Light", "Lighting", {400, 400, 100}, 2600,
                     {"Light", "CeilingLight", "Luminaire"}),
        catalogueRow("light-wall", "Wall Light", "Lighting", {250, 150, 250}, 1800, {"Sconce", "WallLight"}),
        catalogueRow("panel", "Electrical Panel", "Electrical", {450, 150, 600}, 1300,
                     {"DistributionBoard", "Panelboard"}),
        catalogueRow("smoke-detector", "Smoke Detector", "Electrical", {120, 120, 50}, 2650, {"SmokeDetector"}),
        catalogueRow("data-outlet", "Data Outlet", "Communications", {80, 45, 80}, 300,
                     {"DataOutlet", "Network", "RJ45"}),
        catalogueRow("air-supply", "Supply Air Diffuser", "Mechanical", {600, 600, 300}, 2700,
                     {"Diffuser", "SupplyDiffuser", "AirTerminal"}),
        catalogueRow("air-return", "Return Air Grille", "Mechanical", {600, 600, 300}, 2700, {"ReturnGrille", "Grille"}),
        catalogueRow("radiator", "Radiator", "Mechanical", {1000, 100, 600}, 150, {"Heater", "PanelRadiator"}),
        catalogueRow("elevator", "Elevator Car", "Vertical Circulation", {1100, 1400, 2300}, 0,
                     {"Lift", "Elevator", "LiftCar"}),
        catalogueRow("escalator", "Escalator", "Vertical Circulation", {1600, 12600, 4000}, 0,
                     {"Escalator", "MovingStair"}),
        catalogueRow("truss-pratt", "Pratt Truss", "Structural", {12000, 100, 1500}, 3000, {"Truss", "PrattTruss"}),
        catalogueRow("truss-howe", "Howe Truss", "Structural", {12000, 100, 1500}, 3000, {"HoweTruss"}),
        catalogueRow("truss-warren", "Warren Truss", "Structural", {12000, 100, 1500}, 3000, {"WarrenTruss"}),
        catalogueRow("truss-fink", "Fink Roof Truss", "Structural", {9000, 50, 2600}, 3000, {"FinkTruss", "RoofTruss"}),
    };
    return table;
}

const std::vector<ComponentFamily>& runFamilies() {
    static const std::vector<ComponentFamily> table{
        catalogueRow("pipe", "Pipe", "Plumbing", {50, 50, 50}, 2700, {"PipeRun"}),
        catalogueRow("conduit", "Conduit", "Electrical", {25, 25, 25}, 2800),
        catalogueRow("duct", "Duct", "Mechanical", {400, 400, 250}, 2800, {"DuctRun"}),
        catalogueRow("cabletray", "Cable Tray", "Electrical", {300, 300, 60}, 2900, {"Tray"}),
        catalogueRow("retaining-wall", "Retaining Wall", "Site", {300, 300, 1500}, 0, {"RetainingWall"}),
    };
    return table;
}

const std::vector<Material>& materials() {
    static const std::vector<Material> table{
        libraryMaterial("Fabric", 0.42, 0.47, 0.55, 1.0, 0, "SOLID"),
        libraryMaterial("Linen", 0.93, 0.92, 0.88, 1.0, 0, "SOLID"),
        libraryMaterial("Ceramic", 0.97, 0.97, 0.96, 0.15, 0, "SOLID"),
        libraryMaterial("Laminate", 0.9, 0.89, 0.86, 0.4, 0, "SOLID"),
        libraryMaterial("Worktop", 0.3, 0.3, 0.32, 0.3, 0, "AR-SAND"),
        libraryMaterial("Leaves", 0.27, 0.47, 0.22, 1.0, 0, "SOLID"),
        libraryMaterial("Bark", 0.36, 0.26, 0.18, 1.0, 0, "SOLID"),
        libraryMaterial("Car Paint", 0.62, 0.1, 0.1, 0.25, 0.6, "SOLID"),
        libraryMaterial("Rubber", 0.08, 0.08, 0.09, 0.9, 0, "SOLID"),
        libraryMaterial("Road Paint", 0.96, 0.96, 0.94, 0.8, 0, "SOLID"),
        libraryMaterial("Skin", 0.8, 0.62, 0.5, 0.7, 0, "SOLID"),
        libraryMaterial("Clothing", 0.25, 0.32, 0.45, 0.95, 0, "SOLID"),
        libraryMaterial("Clothing Light", 0.78, 0.74, 0.66, 0.95, 0, "SOLID"),
    };
    return table;
}

std::string lookupKey(std::string_view text) {
    std::u32string kept;
    for (char32_t c : Utf8::codePoints(TextCase::lower(text)))
        if (U_GET_GC_MASK(static_cast<UChar32>(c)) & (U_GC_L_MASK | U_GC_N_MASK)) kept.push_back(c);
    return Utf8::fromCodePoints(kept);
}

std::optional<ComponentFamily> family(const std::optional<std::string>& text) {
    if (!text) return std::nullopt;
    const std::string key = lookupKey(*text);
    if (key.empty()) return std::nullopt;
    for (const ComponentFamily& f : families()) {
        if (lookupKey(f.id) == key || lookupKey(f.name) == key) return f;
        for (const auto& alias : f.aliases)
            if (lookupKey(alias) == key) return f;
    }
    return std::nullopt;
}

std::optional<ComponentFamily> runFamily(const std::optional<std::string>& id) {
    if (!id) return std::nullopt;
    for (const ComponentFamily& f : runFamilies())
        if (f.id == *id) return f;
    return std::nullopt;
}

void ensureMaterials(ZorvaDocument& doc) {
    for (const Material& m : materials()) {
        bool present = false;
        for (const Material& own : doc.materials) present = present || TextCase::equalIgnoringCase(own.name, m.name);
        if (!present) doc.materials.mut().push_back(m);
    }
}

std::vector<Vec2> circleProfile(double cx, double cz, double r, int segments) {
    std::vector<Vec2> out;
    for (int i = 0; i < segments; ++i) {
        const double a = i * kTwoPi / segments;
        out.push_back({cx + r * std::cos(a), cz + r * std::sin(a)});
    }
    return out;
}

// ---- parts ---------------------------------------------------------------------

void Parts::acc(const std::string& material, const std::function<void(MeshAcc&)>& body) {
    auto [it, added] = meshes.try_emplace(material);
    if (added) order.push_back(material);
    body(it->second);
}

void Parts::box(const std::string& material, double x0, double x1, double y0, double y1, double z0, double z1) {
    if (!(x1 - x0 > 1e-6 && y1 - y0 > 1e-6 && z1 - z0 > 1e-6)) return;
    acc(material, [&](MeshAcc& a) { a.prism({{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}, {}, z0, z1, false, true); });
}

void Parts::rbox(const std::string& material, double x0, double x1, double y0, double y1, double z0, double z1,
                 double r) {
    if (!(x1 - x0 > 1e-6 && y1 - y0 > 1e-6 && z1 - z0 > 1e-6)) return;
    const double rr = std::min({r, (x1 - x0) / 2 - 1e-6, (y1 - y0) / 2 - 1e-6});
    if (!(rr >= 1e-6)) {
        acc(material, [&](MeshAcc& a) { a.prism({{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}, {}, z0, z1, false, true); });
        return;
    }
    const std::pair<Vec2, double> corners[] = {
        {{x1 - rr, y0 + rr}, -kPi / 2}, {{x1 - rr, y1 - rr}, 0}, {{x0 + rr, y1 - rr}, kPi / 2}, {{x0 + rr, y0 + rr}, kPi}};
    std::vector<Vec2> outline;
    for (const auto& [centre, start] : corners)
        for (int k = 0; k <= 4; ++k) {
            const double a = start + k * kPi / 8;
            outline.push_back(centre + Vec2{rr * std::cos(a), rr * std::sin(a)});
        }
    acc(material, [&](MeshAcc& a) { a.prism(outline, {}, z0, z1, true, true); });
}

void Parts::cyl(const std::string& material, Vec2 centre, double r, double z0, double z1) {
    if (!(r > 1e-6 && z1 - z0 > 1e-6)) return;
    acc(material, [&](MeshAcc& a) { a.prism(RG::circle(centre, r, 24), {}, z0, z1, true, true); });
}

void Parts::ellipsePrism(const std::string& material, Vec2 centre, double rx, double ry, double z0, double z1) {
    if (!(rx > 1e-6 && ry > 1e-6 && z1 - z0 > 1e-6)) return;
    std::vector<Vec2> outline;
    for (int j = 0; j < 32; ++j) {
        const double a = j * kTwoPi / 32;
        outline.push_back({centre.x + rx * std::cos(a), centre.y + ry * std::sin(a)});
    }
    acc(material, [&](MeshAcc& a) { a.prism(outline, {}, z0, z1, true, true); });
}

void Parts::ellipsoid(const std::string& material, Vec3 centre, double rx, double ry, double rz) {
    if (!(rx > 1e-6 && ry > 1e-6 && rz > 1e-6)) return;
    SolidGeom sphere;
    sphere.kind = SolidGeom::Kind::sphere;
    sphere.size = {1, 1, 1};
    MeshAcc unit;
    MeshBuilder::solid(sphere, unit);
    Mesh& m = unit.mesh;
    for (Vec3& p : m.positions) p = {centre.x + rx * p.x, centre.y + ry * p.y, centre.z + rz * p.z};
    for (Vec3& n : m.normals) {
        const Vec3 q{n.x / rx, n.y / ry, n.z / rz};
        const double length = q.length();
        n = length < 1e-9 ? Vec3{} : q * (1 / length);
    }
    acc(material, [&](MeshAcc& a) { a.mesh.append(m); });
}

void Parts::plate(const std::string& material, const std::vector<Vec2>& profile, Vec2 origin, Vec2 ax, Vec2 ay,
                  double a, double b) {
    if (!(std::fabs(b - a) > 1e-6) || profile.size() < 3) return;
    acc(material, [&](MeshAcc& m) { m.verticalPlate(profile, origin, ax, ay, std::min(a, b), std::max(a, b)); });
}

}  // namespace zorva::ComponentLibrary
