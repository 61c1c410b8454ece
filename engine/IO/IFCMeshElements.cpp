// Elements whose IFC body comes from their mesh: roofs, stairs, railings,
// curtain walls and components, and the mesh-to-B-rep writer that doors and
// windows share. Vertices merge on a 0.01 mm grid; a vertex whose grid key
// cannot be formed (not finite, or beyond a 64-bit count of hundredths of a
// millimetre) drops its triangle, so no point of the file is NaN or garbage.

#include "engine/BIM/Mesh.h"
#include "engine/IO/IFCBuilder.h"
#include "engine/IO/IFCClassMap.h"

#include <array>
#include <cctype>
#include <cmath>
#include <unordered_map>

namespace zorva {

namespace {

struct IfcGridKey {
    std::int64_t x, y, z;
    bool operator==(const IfcGridKey&) const = default;
};

struct IfcGridKeyHash {
    std::size_t operator()(const IfcGridKey& key) const {
        std::uint64_t h = static_cast<std::uint64_t>(key.x) * 0x9E3779B97F4A7C15ULL;
        h ^= static_cast<std::uint64_t>(key.y) + 0x7F4A7C159E3779B9ULL + (h << 6) + (h >> 2);
        h ^= static_cast<std::uint64_t>(key.z) + 0x94D049BB133111EBULL + (h << 6) + (h >> 2);
        return static_cast<std::size_t>(h);
    }
};

// One coordinate on the 0.01 mm grid, halves away from zero.
std::optional<std::int64_t> ifcGridValue(double v) {
    const double scaled = std::round(v * 100);
    if (!std::isfinite(scaled) || std::fabs(scaled) >= 9.2e18) return std::nullopt;
    return static_cast<std::int64_t>(scaled);
}

std::optional<IfcGridKey> ifcGridKey(const Vec3& p) {
    const auto x = ifcGridValue(p.x), y = ifcGridValue(p.y), z = ifcGridValue(p.z);
    if (!x || !y || !z) return std::nullopt;
    return IfcGridKey{*x, *y, *z};
}

std::string ifcCapitalised(std::string word) {
    for (std::size_t i = 0; i < word.size(); ++i)
        word[i] = static_cast<char>(i == 0 ? std::toupper(static_cast<unsigned char>(word[i]))
                                           : std::tolower(static_cast<unsigned char>(word[i])));
    return word;
}

std::vector<Vec2> ifcRectPts(Vec2 c, double a, double b, double theta) {
    const Vec2 u{std::cos(theta), std::sin(theta)}, v{-std::sin(theta), std::cos(theta)};
    return {c - u * (a / 2) - v * (b / 2), c + u * (a / 2) - v * (b / 2), c + u * (a / 2) + v * (b / 2),
            c - u * (a / 2) + v * (b / 2)};
}

}  // namespace

std::vector<IFCBuilder::Id> IFCBuilder::brep(std::int64_t objectId, const VertexMap& map) {
    std::vector<Id> items;
    const auto groups = meshGroups_.find(objectId);
    if (groups == meshGroups_.end()) return items;
    const bool tessellated = options.tessellated();
    for (std::size_t gi : groups->second) {
        const MeshGroup& group = meshes[gi];
        const Mesh& mesh = group.mesh;
        const std::size_t count = mesh.positions.size();
        std::unordered_map<std::uint32_t, Id> byVertex;
        std::unordered_map<IfcGridKey, Id, IfcGridKeyHash> byKey;
        std::string pointList;  // face-set form
        std::string faceList;
        Id nextPosition = 1;
        std::vector<Id> faces;
        std::size_t faceCount = 0;
        for (std::size_t t = 0; t + 2 < mesh.indices.size(); t += 3) {
            const std::array<std::uint32_t, 3> tri = {mesh.indices[t], mesh.indices[t + 1], mesh.indices[t + 2]};
            if (tri[0] >= count || tri[1] >= count || tri[2] >= count) continue;
            std::array<Vec3, 3> mapped;
            std::array<IfcGridKey, 3> keys;
            bool keyed = true;
            for (int i = 0; i < 3 && keyed; ++i) {
                if (byVertex.count(tri[i])) continue;
                mapped[i] = map(mesh.positions[tri[i]]);
                const auto key = ifcGridKey(mapped[i]);
                if (key)
                    keys[i] = *key;
                else
                    keyed = false;
            }
            if (!keyed) continue;
            std::array<Id, 3> ref{};
            for (int i = 0; i < 3; ++i) {
                if (auto it = byVertex.find(tri[i]); it != byVertex.end()) {
                    ref[i] = it->second;
                    continue;
                }
                if (auto it = byKey.find(keys[i]); it != byKey.end()) {
                    ref[i] = it->second;
                } else {
                    const Vec3& p = mapped[i];
                    if (tessellated) {
                        if (!pointList.empty()) pointList += ',';
                        pointList += "(" + r(p.x) + "," + r(p.y) + "," + r(p.z) + ")";
                        ref[i] = nextPosition++;
                    } else {
                        ref[i] = point3(p.x, p.y, p.z);
                    }
                    byKey.emplace(keys[i], ref[i]);
                }
                byVertex.emplace(tri[i], ref[i]);
            }
            if (ref[0] == ref[1] || ref[1] == ref[2] || ref[0] == ref[2]) continue;
            ++faceCount;
            if (tessellated) {
                if (!faceList.empty()) faceList += ',';
                faceList += "(" + std::to_string(ref[0]) + "," + std::to_string(ref[1]) + "," + std::to_string(ref[2]) + ")";
            } else {
                const Id loop = add("IFCPOLYLOOP(" + refs({ref[0], ref[1], ref[2]}) + ")");
                const Id bound = add("IFCFACEOUTERBOUND(#" + std::to_string(loop) + ",.T.)");
                faces.push_back(add("IFCFACE(" + refs({bound}) + ")"));
            }
        }
        if (faceCount == 0) continue;
        Id item = 0;
        if (tessellated) {
            const bool ifc4x3 = options.schema == IFCExportOptions::Schema::ifc4x3;
            const Id points = add("IFCCARTESIANPOINTLIST3D((" + pointList + (ifc4x3 ? "),$)" : "))"));
            item = add("IFCTRIANGULATEDFACESET(#" + std::to_string(points) + ",$,$,(" + faceList + "),$)");
        } else {
            const Id shell = add("IFCCLOSEDSHELL(" + refs(faces) + ")");
            item = add("IFCFACETEDBREP(#" + std::to_string(shell) + ")");
        }
        style(item, group.material);
        items.push_back(item);
    }
    return items;
}

void IFCBuilder::meshElement(const BIMElement& e) {
    const std::int64_t key = levelOf(e);
    const auto elevationIt = storeyElevation.find(key);
    const double elevation = elevationIt == storeyElevation.end() ? 0 : elevationIt->second;
    std::optional<Id> relTo;
    if (auto it = storeyPlacement.find(key); it != storeyPlacement.end()) relTo = it->second;
    const Id place = placement(relTo, {0, 0, 0});

    const double kk = k;
    std::vector<Id> items =
        brep(e.id, [=](const Vec3& p) { return Vec3{p.x * kk, p.y * kk, p.z * kk - elevation}; });
    std::string type = options.tessellated() ? "Tessellation" : "Brep";
    if (items.empty())
        if (auto solid = fallbackSolid(e)) {
            style(*solid, e.material);
            items = {*solid};
            type = "SweptSolid";
        }
    const std::string rep = items.empty() ? "$" : "#" + std::to_string(shape(items, type));

    const std::string head = eg(e) + ",#" + std::to_string(oh) + "," +
                             IFCExporter::str(name(e, ifcCapitalised(e.typeName()))) + ",$,";
    const std::string placed = ",#" + std::to_string(place) + "," + rep + "," + IFCExporter::str(std::to_string(e.id));
    const auto* component = std::get_if<ComponentGeom>(&e.geometry.value);
    std::string line;
    std::string pset;
    std::vector<Pair> pairs;
    if (const auto mapping = IFCClassMap::resolve(e, doc)) {
        const IFCClassMap::Literal lit = IFCClassMap::literal(*mapping);
        std::string objectType = "$";
        if (lit.objectType)
            objectType = IFCExporter::str(*lit.objectType);
        else if (component)
            objectType = IFCExporter::str(component->category);
        line = lit.entity + "(" + head + objectType + placed + "," + lit.pdt + ")";
        const auto row = IFCClassMap::supported().find(lit.entity);
        pset = row == IFCClassMap::supported().end() ? "Pset_BuildingElementProxyCommon" : row->second.pset;
    } else if (const auto* roof = std::get_if<RoofGeom>(&e.geometry.value)) {
        static constexpr const char* roofTypes[] = {".FLAT_ROOF.", ".SHED_ROOF.", ".GABLE_ROOF.", ".HIP_ROOF."};
        line = "IFCROOF(" + head + "$" + placed + "," + roofTypes[static_cast<int>(roof->kind)] + ")";
        pset = "Pset_RoofCommon";
        pairs = {{"IsExternal", "IFCBOOLEAN(.T.)"}};
    } else if (const auto* stair = std::get_if<StairGeom>(&e.geometry.value)) {
        static constexpr const char* stairTypes[] = {".STRAIGHT_RUN_STAIR.", ".QUARTER_TURN_STAIR.",
                                                     ".HALF_TURN_STAIR.", ".SPIRAL_STAIR."};
        line = "IFCSTAIR(" + head + "$" + placed + "," + stairTypes[static_cast<int>(stair->kind)] + ")";
        pset = "Pset_StairCommon";
        const double n = stair->riserCount < 2 ? 1.0 : static_cast<double>(stair->riserCount);
        pairs = {{"NumberOfRiser", "IFCCOUNTMEASURE(" + std::to_string(stair->riserCount) + ")"},
                 {"RiserHeight", "IFCPOSITIVELENGTHMEASURE(" + r(std::max(0.001, stair->totalRise / n * k)) + ")"},
                 {"TreadLength", "IFCPOSITIVELENGTHMEASURE(" + r(std::max(0.001, stair->treadDepth * k)) + ")"}};
    } else if (const auto* railing = std::get_if<RailingGeom>(&e.geometry.value)) {
        line = "IFCRAILING(" + head + "$" + placed + ",.GUARDRAIL.)";
        pset = "Pset_RailingCommon";
        pairs = {{"Height", "IFCPOSITIVELENGTHMEASURE(" + r(std::max(0.001, railing->height * k)) + ")"}};
    } else if (e.geometry.kind() == BIMGeometry::Case::curtainWall) {
        line = "IFCCURTAINWALL(" + head + "$" + placed + ",.NOTDEFINED.)";
        pset = "Pset_CurtainWallCommon";
        pairs = {{"IsExternal", isExternal(e, true) ? "IFCBOOLEAN(.T.)" : "IFCBOOLEAN(.F.)"}};
    } else if (component) {
        line = "IFCFURNISHINGELEMENT(" + head + IFCExporter::str(component->category) + placed + ")";
        pset = "Zorva_ComponentCommon";
    } else {
        return;
    }
    const Id product = add(line);
    commonProps(e, product, pset, std::move(pairs));
    elementEntity[e.id] = product;
    contained[key].push_back(product);
    useMaterial(e.material, product);
}

std::optional<IFCBuilder::Id> IFCBuilder::fallbackSolid(const BIMElement& e) {
    std::vector<Vec2> outline;
    double depth = 0, z = 0;
    if (const auto* roof = std::get_if<RoofGeom>(&e.geometry.value)) {
        outline = roof->boundary;
        depth = roof->thickness * k;
        z = roof->baseOffset * k;
    } else if (const auto* stair = std::get_if<StairGeom>(&e.geometry.value)) {
        const double d = stair->direction;
        const double run = static_cast<double>(std::max<std::int64_t>(stair->riserCount - 1, 0)) * stair->treadDepth;
        const double length = std::max(run, stair->treadDepth);
        outline = ifcRectPts(stair->start + Vec2{std::cos(d), std::sin(d)} * (length / 2), length, stair->width, d);
        depth = stair->totalRise * k;
    } else if (const auto* railing = std::get_if<RailingGeom>(&e.geometry.value)) {
        const auto& path = railing->path;
        const std::size_t n = path.size();
        if (n < 2) return std::nullopt;
        std::vector<Vec2> offsets(n);
        for (std::size_t i = 0; i < n; ++i) {
            const Vec2 t = path[std::min(i + 1, n - 1)] - path[i == 0 ? 0 : i - 1];
            const double len = t.length();
            offsets[i] = len < 1e-9 ? Vec2{0, 0} : Vec2{-t.y, t.x} * (25 / len);
        }
        for (std::size_t i = 0; i < n; ++i) outline.push_back(path[i] + offsets[i]);
        for (std::size_t i = n; i-- > 0;) outline.push_back(path[i] - offsets[i]);
        depth = railing->height * k;
        z = railing->baseOffset * k;
    } else if (const auto* cw = std::get_if<CurtainWallGeom>(&e.geometry.value)) {
        const Vec2 along = cw->end - cw->start;
        const double length = along.length();
        if (!(length > 1e-9)) return std::nullopt;
        outline = ifcRectPts((cw->start + cw->end) * 0.5, length, std::max(20.0, cw->mullionSize),
                             std::atan2(along.y, along.x));
        depth = cw->height * k;
        z = cw->baseOffset * k;
    } else if (const auto* c = std::get_if<ComponentGeom>(&e.geometry.value)) {
        outline = ifcRectPts(c->position, c->size.x, c->size.y, c->rotation);
        depth = c->size.z * k;
        z = c->baseOffset * k;
    } else {
        return std::nullopt;
    }
    const auto profile = arbitraryProfile(outline, {});
    if (!profile) return std::nullopt;
    return extrusion(*profile, depth, {0, 0, z});
}

}  // namespace zorva
