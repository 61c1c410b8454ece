#pragma once
// The one-shot IFC writer: create it with a document and the meshes of its
// elements, set `options`, call build() once; it returns the whole ISO
// 10303-21 text. Every instance goes through add(), so instance numbers rise
// in emission order and every reference points back to an instance already
// written. The element writers always emit IFC4 instances; an IFC2X3 file is
// the finished list rewritten by IFCSchemaConvert::toIFC2X3.
//
// Lengths in the file are millimetres: drawing lengths times `k`. The
// geometry primitives that take plane points of the drawing (polyline2,
// arbitraryProfile, the axis of shape) scale by k themselves; every other
// primitive writes its numbers as given.
//
// Lookups the writers repeat per element (elements by id, the openings a wall
// hosts, materials by name, the mesh groups of an object) are indexed once
// at creation, so a build stays linear in the size of the model.

#include "engine/IO/IFCExporter.h"
#include "engine/Math/Vector.h"
#include "engine/Model/Document.h"

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace zorva {

struct MeshGroup;

class IFCBuilder {
public:
    using Id = std::int64_t;
    using Pair = std::pair<std::string, std::string>;  // property name, complete STEP value

    struct PropertySet {
        std::string name;
        std::vector<Id> related;
        std::vector<Pair> properties;
    };
    struct Quantity {
        std::string name;
        std::string entity;  // IFCQUANTITYLENGTH, IFCQUANTITYAREA, IFCQUANTITYVOLUME
        double value = 0;    // mm, m², m³
    };
    struct QuantitySet {
        std::string name;
        Id product = 0;
        std::vector<Quantity> quantities;
    };

    // `meshes` is read during build() and must outlive the builder.
    IFCBuilder(ZorvaDocument doc, const std::vector<MeshGroup>& meshes);
    ~IFCBuilder();
    IFCBuilder(const IFCBuilder&) = delete;
    IFCBuilder& operator=(const IFCBuilder&) = delete;

    ZorvaDocument doc;
    const std::vector<MeshGroup>& meshes;
    double k = 1;  // millimetres per drawing unit
    std::vector<std::string> lines;
    Id nextId = 1;
    Id oh = 0, bodyCtx = 0, axisCtx = 0, zDir = 0, xDir = 0, origin = 0;
    std::map<std::int64_t, Id> storeyPlacement;
    std::map<std::int64_t, Id> storeyEntity;
    std::map<std::int64_t, double> storeyElevation;
    std::map<std::int64_t, std::vector<Id>> contained;
    std::map<std::int64_t, std::vector<Id>> spaces;
    std::map<std::string, std::vector<Id>> materialUse;
    std::map<std::string, Id> materialEntity;  // lower-cased name
    std::map<std::string, Id> surfaceStyle;    // lower-cased name
    std::map<std::int64_t, Id> wallPlacement;
    std::map<std::int64_t, Id> wallEntity;
    std::map<std::int64_t, Id> elementEntity;
    std::vector<PropertySet> psets;
    std::map<std::string, Id> layerSetUsage;  // wall type name, exact
    std::set<std::string> usedGuids;
    IFCExportOptions options;
    std::vector<QuantitySet> qtos;
    std::map<std::string, std::vector<Id>> typeUse;
    std::vector<std::string> typeOrder;
    // Seconds since 1970 UTC; read twice per build (owner history, header).
    std::function<std::int64_t()> clock;

    // ---- instances and values ----
    Id add(std::string_view text);
    static std::string refs(const std::vector<Id>& ids);
    static std::string r(double value) { return IFCExporter::real(value); }
    std::string eg(const BIMElement& e);
    static std::string name(const BIMElement& e, std::string_view fallback);
    std::int64_t levelOf(const BIMElement& e) const;
    // The element with this id, through the index built at creation.
    const BIMElement* element(std::int64_t id) const;

    // ---- geometry primitives ----
    Id point2(Vec2 p);
    Id point3(double x, double y, double z);
    Id dir3(double x, double y, double z);
    Id axis3(Vec3 origin, std::optional<Vec2> xAxis = std::nullopt);
    Id placement(std::optional<Id> relTo, Vec3 origin, std::optional<Vec2> xAxis = std::nullopt);
    Id polyline2(const std::vector<Vec2>& points, bool closed);
    Id extrusion(Id profile, double depth, Vec3 at);
    Id rectangle(Vec2 center, double x, double y);
    static std::vector<Vec2> cleanLoop(const std::vector<Vec2>& points);
    std::optional<Id> arbitraryProfile(const std::vector<Vec2>& outer, const std::vector<std::vector<Vec2>>& holes);
    Id shape(const std::vector<Id>& items, std::string_view type, const std::vector<Vec2>& axis = {});

    // ---- writers ----
    void georeference(Id context);
    void wall(const BIMElement& e);
    void opening(const BIMElement& e);
    std::optional<std::pair<Id, Id>> slabBody(const BIMElement& e, const SlabGeom& slab, std::optional<Id> relTo);
    void slab(const BIMElement& e);
    void footing(const BIMElement& e);
    void covering(const BIMElement& e);
    void column(const BIMElement& e);
    void beam(const BIMElement& e);
    void space(const BIMElement& e);
    using VertexMap = std::function<Vec3(const Vec3&)>;
    std::vector<Id> brep(std::int64_t objectId, const VertexMap& map);
    void meshElement(const BIMElement& e);
    std::optional<Id> fallbackSolid(const BIMElement& e);

    // ---- properties, quantities, materials, styles ----
    void commonProps(const BIMElement& e, Id product, const std::string& pset, std::vector<Pair> pairs);
    std::string typedValue(std::string_view name, std::string_view value) const;
    std::optional<QuantitySet> baseQuantities(const BIMElement& e) const;
    std::vector<Pair> slopeProps(const SlabGeom& slab) const;
    static bool isExternal(const BIMElement& e, bool fallback);
    void style(Id item, const std::optional<std::string>& material);
    void useMaterial(const std::optional<std::string>& material, Id product);
    void useType(std::string_view kind, const std::optional<std::string>& typeName, Id product);
    std::optional<std::string> phaseStatus(const BIMElement& e) const;

    std::string build();

private:
    void writeFrame();
    void writeAssociations();
    std::optional<Material> materialNamed(const std::optional<std::string>& name) const;

    std::unordered_map<std::int64_t, std::size_t> elementIndex_;
    std::unordered_map<std::int64_t, std::vector<std::size_t>> hostedOpenings_;  // wall id -> element positions
    std::unordered_map<std::int64_t, std::vector<std::size_t>> meshGroups_;      // object id -> mesh positions
    std::map<std::string, std::size_t> materialIndex_;                           // lower-cased name, first row
    std::vector<BIMElement> elements_;
    std::vector<std::int64_t> storeyOrder_;
    Id project_ = 0;
};

}  // namespace zorva
