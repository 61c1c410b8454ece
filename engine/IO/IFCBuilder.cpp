// The builder's frame: numbering, the owner history, units, contexts, the
// spatial tree, the element pass and the file text.

#include "engine/IO/IFCBuilder.h"

#include "engine/BIM/Mesh.h"
#include "engine/IO/IFCSchemaConvert.h"
#include "engine/Math/TextCase.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>

namespace zorva {

namespace {

double ifcUnitFactor(Units units) {
    switch (units) {
        case Units::millimeters: return 1.0;
        case Units::centimeters: return 10.0;
        case Units::meters: return 1000.0;
        case Units::inches: return 25.4;
        case Units::feet: return 304.8;
    }
    return 1.0;
}

std::int64_t ifcSystemClock() {
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// 2024-05-01T09:30:00Z
std::string ifcTimestamp(std::int64_t seconds) {
    const std::time_t t = static_cast<std::time_t>(seconds);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%SZ", &tm);
    return buf;
}

// A compound plane angle of decimal degrees: degrees, minutes, seconds and
// millionths of a second, all with the sign of the angle. Nothing for an
// angle whose millionths do not fit a 64-bit count.
std::optional<std::string> ifcDms(double degrees) {
    const double scaled = std::round(std::fabs(degrees) * 3.6e9);
    if (!std::isfinite(scaled) || scaled >= 9.2e18) return std::nullopt;
    const auto n = static_cast<std::int64_t>(scaled);
    const std::int64_t s = degrees < 0 ? -1 : 1;
    const std::int64_t d = n / 3600000000LL;
    const std::int64_t m = n / 60000000LL - 60 * d;
    const std::int64_t sec = n / 1000000LL - 60 * (n / 60000000LL);
    const std::int64_t micro = n % 1000000LL;
    return "(" + std::to_string(s * d) + "," + std::to_string(s * m) + "," + std::to_string(s * sec) + "," +
           std::to_string(s * micro) + ")";
}

}  // namespace

IFCBuilder::IFCBuilder(ZorvaDocument doc_, const std::vector<MeshGroup>& meshes_)
    : doc(std::move(doc_)), meshes(meshes_), k(ifcUnitFactor(doc.units)), clock(ifcSystemClock) {
    elements_.reserve(doc.elements.size());
    for (const BIMElement& e : doc.elements) elements_.push_back(e);
    for (std::size_t i = 0; i < elements_.size(); ++i) {
        elementIndex_.emplace(elements_[i].id, i);
        if (const auto* o = std::get_if<OpeningGeom>(&elements_[i].geometry.value))
            hostedOpenings_[o->hostWall].push_back(i);
    }
    for (std::size_t i = 0; i < meshes.size(); ++i)
        if (meshes[i].id) meshGroups_[*meshes[i].id].push_back(i);
    for (std::size_t i = 0; i < doc.materials->size(); ++i)
        materialIndex_.emplace(TextCase::lower((*doc.materials)[i].name), i);
}

IFCBuilder::~IFCBuilder() = default;

IFCBuilder::Id IFCBuilder::add(std::string_view text) {
    const Id n = nextId++;
    std::string line;
    line.reserve(text.size() + 12);
    line += '#';
    line += std::to_string(n);
    line += '=';
    line += text;
    line += ';';
    lines.push_back(std::move(line));
    return n;
}

std::string IFCBuilder::refs(const std::vector<Id>& ids) {
    std::string out = "(";
    for (std::size_t i = 0; i < ids.size(); ++i) {
        if (i) out += ',';
        out += '#';
        out += std::to_string(ids[i]);
    }
    out += ')';
    return out;
}

std::string IFCBuilder::eg(const BIMElement& e) {
    if (auto it = e.props.find("ifcGuid"); it != e.props.end())
        if (IFCExporter::isValidGuid(it->second) && usedGuids.insert(it->second).second)
            return IFCExporter::str(it->second);
    return IFCExporter::str(IFCExporter::guid("element:" + std::to_string(e.id)));
}

std::string IFCBuilder::name(const BIMElement& e, std::string_view fallback) {
    if (!e.name.empty()) return e.name;
    return std::string(fallback) + " " + std::to_string(e.id);
}

std::int64_t IFCBuilder::levelOf(const BIMElement& e) const {
    if (storeyPlacement.count(e.level)) return e.level;
    return doc.levels->empty() ? 0 : doc.levels->front().id;
}

const BIMElement* IFCBuilder::element(std::int64_t id) const {
    const auto it = elementIndex_.find(id);
    return it == elementIndex_.end() ? nullptr : &elements_[it->second];
}

std::optional<Material> IFCBuilder::materialNamed(const std::optional<std::string>& name) const {
    if (!name) return std::nullopt;
    const auto it = materialIndex_.find(TextCase::lower(*name));
    if (it == materialIndex_.end()) return std::nullopt;
    return (*doc.materials)[it->second];
}

void IFCBuilder::writeFrame() {
    const ProjectInfo& info = doc.info;
    const std::string author = info.author.empty() ? "Architect" : info.author;
    const std::int64_t t = clock();

    const Id person = add("IFCPERSON($," + IFCExporter::str(author) + ",$,$,$,$,$,$)");
    const Id org = add("IFCORGANIZATION($,'Velquara',$,$,$)");
    const Id po = add("IFCPERSONANDORGANIZATION(#" + std::to_string(person) + ",#" + std::to_string(org) + ",$)");
    const Id app = add("IFCAPPLICATION(#" + std::to_string(org) + ",'1.0','Velquara Zorva Tool','VelquaraZorvaTool')");
    oh = add("IFCOWNERHISTORY(#" + std::to_string(po) + ",#" + std::to_string(app) + ",$,.ADDED.,$,$,$," +
             std::to_string(t) + ")");

    const Id lu = add("IFCSIUNIT(*,.LENGTHUNIT.,.MILLI.,.METRE.)");
    const Id au = add("IFCSIUNIT(*,.AREAUNIT.,$,.SQUARE_METRE.)");
    const Id vu = add("IFCSIUNIT(*,.VOLUMEUNIT.,$,.CUBIC_METRE.)");
    const Id pu = add("IFCSIUNIT(*,.PLANEANGLEUNIT.,$,.RADIAN.)");
    const Id units = add("IFCUNITASSIGNMENT(" + refs({lu, au, vu, pu}) + ")");

    origin = point3(0, 0, 0);
    zDir = dir3(0, 0, 1);
    xDir = dir3(1, 0, 0);
    const Id world = add("IFCAXIS2PLACEMENT3D(#" + std::to_string(origin) + ",#" + std::to_string(zDir) + ",#" +
                         std::to_string(xDir) + ")");
    const double north = info.northAngle * kPi / 180;
    const Id trueNorth = add("IFCDIRECTION((" + r(-std::sin(north)) + "," + r(std::cos(north)) + "))");
    const Id context = add("IFCGEOMETRICREPRESENTATIONCONTEXT($,'Model',3,1.E-05,#" + std::to_string(world) + ",#" +
                           std::to_string(trueNorth) + ")");
    bodyCtx = add("IFCGEOMETRICREPRESENTATIONSUBCONTEXT('Body','Model',*,*,*,*,#" + std::to_string(context) +
                  ",$,.MODEL_VIEW.,$)");
    axisCtx = add("IFCGEOMETRICREPRESENTATIONSUBCONTEXT('Axis','Model',*,*,*,*,#" + std::to_string(context) +
                  ",$,.GRAPH_VIEW.,$)");

    project_ = add("IFCPROJECT(" + IFCExporter::str(IFCExporter::guid("project")) + ",#" + std::to_string(oh) + "," +
                   IFCExporter::str(info.name) + "," + (info.number.empty() ? "$" : IFCExporter::str(info.number)) +
                   ",$,$,$,(#" + std::to_string(context) + "),#" + std::to_string(units) + ")");

    if (options.georeference && options.schema != IFCExportOptions::Schema::ifc2x3) georeference(context);

    const Id sitePlacement = placement(std::nullopt, {0, 0, 0});
    std::string address = "$";
    if (!info.address.empty())
        address = "#" + std::to_string(add("IFCPOSTALADDRESS($,$,$,$,(" + IFCExporter::str(info.address) +
                                           "),$,$,$,$,$)"));
    // An angle no compound angle can hold is left unset.
    const std::string lat = ifcDms(info.latitude).value_or("$");
    const std::string lon = ifcDms(info.longitude).value_or("$");
    const Id site = add("IFCSITE(" + IFCExporter::str(IFCExporter::guid("site")) + ",#" + std::to_string(oh) +
                        ",'Site',$,$,#" + std::to_string(sitePlacement) + ",$,$,.ELEMENT.," + lat + "," + lon +
                        ",0.,$," + address + ")");

    const Id buildingPlacement = placement(sitePlacement, {0, 0, 0});
    const Id building = add("IFCBUILDING(" + IFCExporter::str(IFCExporter::guid("building")) + ",#" +
                            std::to_string(oh) + "," + IFCExporter::str(info.name) + ",$,$,#" +
                            std::to_string(buildingPlacement) + ",$,$,.ELEMENT.,$,$,$)");

    add("IFCRELAGGREGATES(" + IFCExporter::str(IFCExporter::guid("rel:project-site")) + ",#" + std::to_string(oh) +
        ",$,$,#" + std::to_string(project_) + "," + refs({site}) + ")");
    add("IFCRELAGGREGATES(" + IFCExporter::str(IFCExporter::guid("rel:site-building")) + ",#" + std::to_string(oh) +
        ",$,$,#" + std::to_string(site) + "," + refs({building}) + ")");

    std::vector<Level> levels(doc.levels->begin(), doc.levels->end());
    if (levels.empty()) {
        Level fallback;
        fallback.id = 0;
        fallback.name = "Level 0";
        fallback.elevation = 0;
        fallback.height = 3000;
        levels.push_back(fallback);
    }
    std::stable_sort(levels.begin(), levels.end(),
                     [](const Level& a, const Level& b) { return a.elevation < b.elevation; });
    std::vector<Id> storeys;
    for (const Level& level : levels) {
        const double e = level.elevation * k;
        const Id p = placement(buildingPlacement, {0, 0, e});
        const Id storey = add("IFCBUILDINGSTOREY(" + IFCExporter::str(IFCExporter::guid("storey:" + std::to_string(level.id))) +
                              ",#" + std::to_string(oh) + "," + IFCExporter::str(level.name) + ",$,$,#" +
                              std::to_string(p) + ",$,$,.ELEMENT.," + r(e) + ")");
        // A repeated level id keeps the first storey's entries.
        storeyPlacement.emplace(level.id, p);
        storeyEntity.emplace(level.id, storey);
        storeyElevation.emplace(level.id, e);
        storeyOrder_.push_back(level.id);
        storeys.push_back(storey);
    }
    add("IFCRELAGGREGATES(" + IFCExporter::str(IFCExporter::guid("rel:building-storeys")) + ",#" +
        std::to_string(oh) + ",$,$,#" + std::to_string(building) + "," + refs(storeys) + ")");
}

std::string IFCBuilder::build() {
    writeFrame();

    for (const BIMElement& e : elements_)
        if (e.geometry.kind() == BIMGeometry::Case::wall) wall(e);

    for (const BIMElement& e : elements_) {
        switch (e.geometry.kind()) {
            case BIMGeometry::Case::wall:
            case BIMGeometry::Case::gridLine: break;
            case BIMGeometry::Case::slab: {
                const auto kindIt = e.props.find("kind");
                const std::string kind = kindIt == e.props.end() ? std::string() : kindIt->second;
                // Ramp flights, and landings that belong to a ramp, are the
                // ramp writer's; that writer is not part of this build yet.
                if (kind == "ramp" || (kind == "landing" && e.props.count("rampGroup"))) break;
                if (kind == "foundation")
                    footing(e);
                else if (kind == "ceiling")
                    covering(e);
                else
                    slab(e);
                break;
            }
            case BIMGeometry::Case::column: column(e); break;
            case BIMGeometry::Case::beam: beam(e); break;
            case BIMGeometry::Case::opening: opening(e); break;
            case BIMGeometry::Case::space: space(e); break;
            case BIMGeometry::Case::roof:
            case BIMGeometry::Case::stair:
            case BIMGeometry::Case::railing:
            case BIMGeometry::Case::curtainWall:
            case BIMGeometry::Case::component: meshElement(e); break;
        }
    }

    for (std::int64_t levelId : storeyOrder_) {
        const auto storey = storeyEntity.find(levelId);
        if (storey == storeyEntity.end()) continue;
        if (auto it = contained.find(levelId); it != contained.end() && !it->second.empty())
            add("IFCRELCONTAINEDINSPATIALSTRUCTURE(" +
                IFCExporter::str(IFCExporter::guid("rel:contains:" + std::to_string(levelId))) + ",#" +
                std::to_string(oh) + ",$,$," + refs(it->second) + ",#" + std::to_string(storey->second) + ")");
        if (auto it = spaces.find(levelId); it != spaces.end() && !it->second.empty())
            add("IFCRELAGGREGATES(" + IFCExporter::str(IFCExporter::guid("rel:spaces:" + std::to_string(levelId))) +
                ",#" + std::to_string(oh) + ",$,$,#" + std::to_string(storey->second) + "," + refs(it->second) + ")");
    }

    writeAssociations();

    const std::string author = doc.info.author.empty() ? "Architect" : doc.info.author;
    std::string out;
    std::size_t size = 1024;
    for (const auto& l : lines) size += l.size() + 1;
    out.reserve(size);
    out += "ISO-10303-21;\nHEADER;\n";
    out += "FILE_DESCRIPTION(('ViewDefinition [";
    out += IFCExportOptions::rawValue(options.effectiveView());
    out += "]'),'2;1');\n";
    out += "FILE_NAME(" + IFCExporter::str(doc.info.name + ".ifc") + "," + IFCExporter::str(ifcTimestamp(clock())) +
           ",(" + IFCExporter::str(author) + "),('Velquara'),'Velquara Zorva Tool','Velquara Zorva Tool','');\n";
    out += "FILE_SCHEMA(('";
    out += IFCExportOptions::rawValue(options.schema);
    out += "'));\nENDSEC;\nDATA;\n";
    const std::vector<std::string> data = options.schema == IFCExportOptions::Schema::ifc2x3
                                              ? IFCSchemaConvert::toIFC2X3(lines, nextId)
                                              : std::vector<std::string>();
    const std::vector<std::string>& written = options.schema == IFCExportOptions::Schema::ifc2x3 ? data : lines;
    for (std::size_t i = 0; i < written.size(); ++i) {
        if (i) out += '\n';
        out += written[i];
    }
    out += "\nENDSEC;\nEND-ISO-10303-21;\n";
    return out;
}

// ---- geometry primitives ---------------------------------------------------------

IFCBuilder::Id IFCBuilder::point2(Vec2 p) { return add("IFCCARTESIANPOINT((" + r(p.x) + "," + r(p.y) + "))"); }

IFCBuilder::Id IFCBuilder::point3(double x, double y, double z) {
    return add("IFCCARTESIANPOINT((" + r(x) + "," + r(y) + "," + r(z) + "))");
}

IFCBuilder::Id IFCBuilder::dir3(double x, double y, double z) {
    return add("IFCDIRECTION((" + r(x) + "," + r(y) + "," + r(z) + "))");
}

IFCBuilder::Id IFCBuilder::axis3(Vec3 o, std::optional<Vec2> xAxis) {
    const Id p = point3(o.x, o.y, o.z);
    if (xAxis) {
        const double g = std::sqrt(xAxis->x * xAxis->x + xAxis->y * xAxis->y);
        const bool unitX = std::fabs(xAxis->x - 1) < 1e-12 && std::fabs(xAxis->y) < 1e-12;
        if (g > 1e-9 && !unitX) {
            const Id d = dir3(xAxis->x / g, xAxis->y / g, 0);
            return add("IFCAXIS2PLACEMENT3D(#" + std::to_string(p) + ",#" + std::to_string(zDir) + ",#" +
                       std::to_string(d) + ")");
        }
    }
    return add("IFCAXIS2PLACEMENT3D(#" + std::to_string(p) + ",$,$)");
}

IFCBuilder::Id IFCBuilder::placement(std::optional<Id> relTo, Vec3 o, std::optional<Vec2> xAxis) {
    const Id a = axis3(o, xAxis);
    return add("IFCLOCALPLACEMENT(" + (relTo ? "#" + std::to_string(*relTo) : std::string("$")) + ",#" +
               std::to_string(a) + ")");
}

IFCBuilder::Id IFCBuilder::polyline2(const std::vector<Vec2>& points, bool closed) {
    std::vector<Id> ids;
    ids.reserve(points.size() + 1);
    for (const Vec2& p : points) ids.push_back(point2({p.x * k, p.y * k}));
    if (closed && !ids.empty()) ids.push_back(ids.front());
    return add("IFCPOLYLINE(" + refs(ids) + ")");
}

IFCBuilder::Id IFCBuilder::extrusion(Id profile, double depth, Vec3 at) {
    const Id p = point3(at.x, at.y, at.z);
    const Id a = add("IFCAXIS2PLACEMENT3D(#" + std::to_string(p) + ",$,$)");
    return add("IFCEXTRUDEDAREASOLID(#" + std::to_string(profile) + ",#" + std::to_string(a) + ",#" +
               std::to_string(zDir) + "," + r(std::max(depth, 0.001)) + ")");
}

IFCBuilder::Id IFCBuilder::rectangle(Vec2 center, double x, double y) {
    const Id p = point2(center);
    const Id a = add("IFCAXIS2PLACEMENT2D(#" + std::to_string(p) + ",$)");
    return add("IFCRECTANGLEPROFILEDEF(.AREA.,$,#" + std::to_string(a) + "," + r(std::max(x, 0.001)) + "," +
               r(std::max(y, 0.001)) + ")");
}

std::vector<Vec2> IFCBuilder::cleanLoop(const std::vector<Vec2>& points) {
    auto same = [](Vec2 a, Vec2 b) { return std::fabs(a.x - b.x) <= 1e-6 && std::fabs(a.y - b.y) <= 1e-6; };
    std::vector<Vec2> out;
    out.reserve(points.size());
    for (const Vec2& p : points)
        if (out.empty() || !same(out.back(), p)) out.push_back(p);
    if (out.size() >= 2 && same(out.back(), out.front())) out.pop_back();
    return out;
}

namespace {

double ifcShoelace(const std::vector<Vec2>& loop) {
    double sum = 0;
    for (std::size_t i = 0; i < loop.size(); ++i) {
        const Vec2 a = loop[i], b = loop[(i + 1) % loop.size()];
        sum += a.x * b.y - b.x * a.y;
    }
    return loop.size() < 3 ? 0 : sum / 2;
}

}  // namespace

std::optional<IFCBuilder::Id> IFCBuilder::arbitraryProfile(const std::vector<Vec2>& outerLoop,
                                                           const std::vector<std::vector<Vec2>>& holes) {
    std::vector<Vec2> outer = cleanLoop(outerLoop);
    if (outer.size() < 3) return std::nullopt;
    if (ifcShoelace(outer) < 0) std::reverse(outer.begin(), outer.end());
    const Id outerId = polyline2(outer, true);
    std::vector<Id> holeIds;
    for (const auto& h : holes) {
        std::vector<Vec2> hole = cleanLoop(h);
        if (hole.size() <= 2) continue;
        if (ifcShoelace(hole) > 0) std::reverse(hole.begin(), hole.end());
        holeIds.push_back(polyline2(hole, true));
    }
    if (!holeIds.empty())
        return add("IFCARBITRARYPROFILEDEFWITHVOIDS(.AREA.,$,#" + std::to_string(outerId) + "," + refs(holeIds) + ")");
    return add("IFCARBITRARYCLOSEDPROFILEDEF(.AREA.,$,#" + std::to_string(outerId) + ")");
}

IFCBuilder::Id IFCBuilder::shape(const std::vector<Id>& items, std::string_view type, const std::vector<Vec2>& axis) {
    const Id body = add("IFCSHAPEREPRESENTATION(#" + std::to_string(bodyCtx) + ",'Body'," + IFCExporter::str(type) +
                        "," + refs(items) + ")");
    std::vector<Id> reps;
    if (axis.size() >= 2) {
        std::vector<Id> pts;
        for (const Vec2& p : axis) pts.push_back(point2({p.x * k, p.y * k}));
        const Id line = add("IFCPOLYLINE(" + refs(pts) + ")");
        reps.push_back(add("IFCSHAPEREPRESENTATION(#" + std::to_string(axisCtx) + ",'Axis','Curve2D',(#" +
                           std::to_string(line) + "))"));
    }
    reps.push_back(body);
    return add("IFCPRODUCTDEFINITIONSHAPE($,$," + refs(reps) + ")");
}

}  // namespace zorva
