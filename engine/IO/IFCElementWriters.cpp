// The IFC writers of the elements with their own entities: the map
// conversion, walls, openings with their doors and windows, slabs, footings,
// coverings, columns, beams and spaces. Every writer leaves out silently what
// it cannot express; none throws.

#include "engine/Geometry/GeometryOps.h"
#include "engine/IO/DxfWriter.h"
#include "engine/IO/GeoCRS.h"
#include "engine/IO/IFCBuilder.h"
#include "engine/Math/Format.h"
#include "engine/Math/TextCase.h"
#include "engine/Model/BuildingTypes.h"

#include <algorithm>
#include <cmath>

namespace zorva {

namespace {

std::string ifcRef(IFCBuilder::Id id) { return "#" + std::to_string(id); }

std::string ifcBool(bool value) { return value ? "IFCBOOLEAN(.T.)" : "IFCBOOLEAN(.F.)"; }

std::string ifcLowerType(const std::optional<std::string>& wallType) {
    return wallType ? TextCase::lower(*wallType) : std::string();
}

// A direction ratio with up to 15 decimals, always with a point; like every
// STEP real, a ratio that is not finite (a NaN slope direction) reads 0.
std::string ifcRatio(double v) {
    if (!std::isfinite(v)) return "0.";
    std::string t = fmt(v, 15);
    if (t == "-0") t = "0";
    if (t.find_first_of(".Ee") == std::string::npos) t += '.';
    return t;
}

}  // namespace

// ---- georeference ----------------------------------------------------------------

void IFCBuilder::georeference(Id context) {
    const double lat = doc.info.latitude, lon = doc.info.longitude;
    if (!std::isfinite(lat) || std::fabs(lat) > 84 || !std::isfinite(lon)) return;
    GeoCRS crs = GeoCRS::utmZone(lon, lat);
    if (auto named = doc.variable("GEOCRS"))
        if (auto parsed = GeoCRS::parse(*named)) crs = *parsed;
    std::string projection;
    std::string zone = "$";
    switch (crs.kind) {
        case GeoCRS::Case::wgs84:
        case GeoCRS::Case::local: return;
        case GeoCRS::Case::utm: {
            const std::string z = std::to_string(crs.zone) + (crs.north ? "N" : "S");
            projection = "UTM zone " + z;
            zone = IFCExporter::str(z);
            break;
        }
        case GeoCRS::Case::webMercator: projection = "Popular Visualisation Pseudo-Mercator"; break;
    }
    const auto [x, y] = crs.fromLonLat(lon, lat);
    if (!std::isfinite(x) || !std::isfinite(y)) return;
    const Id unit = add("IFCSIUNIT(*,.LENGTHUNIT.,$,.METRE.)");
    const Id projected = add("IFCPROJECTEDCRS(" + IFCExporter::str(crs.description()) + "," +
                             IFCExporter::str("WGS 84 / " + projection) + ",'WGS84',$," +
                             IFCExporter::str(projection) + "," + zone + "," + ifcRef(unit) + ")");
    const double a = doc.info.northAngle * kPi / 180;
    add("IFCMAPCONVERSION(" + ifcRef(context) + "," + ifcRef(projected) + "," + r(x) + "," + r(y) + "," +
        r(doc.info.elevation) + "," + r(std::cos(a)) + "," + r(-std::sin(a)) + ",1.)");
}

// ---- walls ---------------------------------------------------------------------

void IFCBuilder::wall(const BIMElement& e) {
    const auto* w = std::get_if<WallGeom>(&e.geometry.value);
    if (!w) return;
    const std::int64_t key = levelOf(e);
    const double length = w->start.distance(w->end);
    if (!(length * k > 0.001)) return;

    std::optional<Id> relTo;
    if (auto it = storeyPlacement.find(key); it != storeyPlacement.end()) relTo = it->second;
    Id place = 0;
    std::optional<Id> profile;
    std::vector<Vec2> axis;
    if (std::fabs(w->bulge) < 1e-9) {
        const Vec2 d = (w->end - w->start) * (1 / length);
        const Vec2 cs = w->centerStart();
        place = placement(relTo, {cs.x * k, cs.y * k, w->baseOffset * k}, d);
        profile = rectangle({length * k / 2, 0}, length * k, w->thickness * k);
        axis = {{0, 0}, {length, 0}};
    } else {
        place = placement(relTo, {0, 0, w->baseOffset * k});
        profile = arbitraryProfile(DXFWriter::wallOutline(*w), {});
        axis = {w->centerStart(), w->centerEnd()};
    }
    std::vector<Id> items;
    if (profile) {
        const Id body = extrusion(*profile, w->height * k, {0, 0, 0});
        style(body, e.material);
        items.push_back(body);
    }
    const Id rep = shape(items, "SweptSolid", axis);
    const Id product = add("IFCWALL(" + eg(e) + "," + ifcRef(oh) + "," + IFCExporter::str(name(e, "Wall")) + ",$," +
                           (w->wallType ? IFCExporter::str(*w->wallType) : std::string("$")) + "," + ifcRef(place) +
                           "," + ifcRef(rep) + "," + IFCExporter::str(std::to_string(e.id)) + ",.STANDARD.)");
    wallPlacement[e.id] = place;
    wallEntity[e.id] = product;
    elementEntity[e.id] = product;
    useType("wall", w->wallType, product);
    contained[key].push_back(product);

    const WallType* type = nullptr;
    if (w->wallType)
        for (const WallType& t : *doc.wallTypes)
            if (t.name == *w->wallType) {
                type = &t;
                break;
            }
    if (type && !type->plies.empty()) {
        Id usage = 0;
        if (auto it = layerSetUsage.find(type->name); it != layerSetUsage.end()) {
            usage = it->second;
        } else {
            std::vector<Id> layers;
            double total = 0;
            for (const WallType::Ply& ply : type->plies) {
                const std::string lowered = TextCase::lower(ply.material);
                Id mat = 0;
                if (auto m = materialEntity.find(lowered); m != materialEntity.end()) {
                    mat = m->second;
                } else {
                    mat = add("IFCMATERIAL(" + IFCExporter::str(ply.material) + ",$,$)");
                    materialEntity[lowered] = mat;
                }
                layers.push_back(add("IFCMATERIALLAYER(" + ifcRef(mat) + "," + r(ply.thickness * k) + ",$," +
                                     IFCExporter::str(ply.function) + ",$,$,$)"));
                total += ply.thickness;
            }
            const Id set = add("IFCMATERIALLAYERSET(" + refs(layers) + "," + IFCExporter::str(type->name) + ",$)");
            usage = add("IFCMATERIALLAYERSETUSAGE(" + ifcRef(set) + ",.AXIS2.,.POSITIVE.," + r(-0.5 * k * total) +
                        ",$)");
            layerSetUsage[type->name] = usage;
        }
        add("IFCRELASSOCIATESMATERIAL(" + IFCExporter::str(IFCExporter::guid("rel:layerset:" + std::to_string(e.id))) +
            "," + ifcRef(oh) + ",$,$," + refs({product}) + "," + ifcRef(usage) + ")");
    } else {
        useMaterial(e.material, product);
    }

    const std::string lowType = ifcLowerType(w->wallType);
    const bool loadBearing = w->thickness >= 200 && lowType.find("partition") == std::string::npos;
    commonProps(e, product, "Pset_WallCommon",
                {{"IsExternal", ifcBool(isExternal(e, lowType.find("exterior") != std::string::npos))},
                 {"LoadBearing", ifcBool(loadBearing)},
                 {"ExtendToStructure", ifcBool(false)}});
}

// ---- openings, doors and windows --------------------------------------------------

void IFCBuilder::opening(const BIMElement& e) {
    const auto* o = std::get_if<OpeningGeom>(&e.geometry.value);
    if (!o) return;
    const BIMElement* host = element(o->hostWall);
    const WallGeom* w = host ? std::get_if<WallGeom>(&host->geometry.value) : nullptr;
    if (!w) return;
    const auto hostPlacement = wallPlacement.find(host->id);
    const auto hostEntity = wallEntity.find(host->id);
    if (hostPlacement == wallPlacement.end() || hostEntity == wallEntity.end()) return;

    const std::int64_t key = levelOf(*host);
    const double W = o->width * k, H = o->height * k, T = w->thickness * k;
    const Vec2 d = (w->end - w->start).normalized();
    const bool curved = std::fabs(w->bulge) > 1e-9;
    const Vec2 cs = w->centerStart();
    const Vec3 at = curved ? Vec3{(cs.x + o->offset * d.x) * k, (cs.y + o->offset * d.y) * k, o->sill * k}
                           : Vec3{o->offset * k, 0, o->sill * k};
    const std::optional<Vec2> xAxis = curved ? std::optional<Vec2>(d) : std::nullopt;
    const std::string idText = std::to_string(e.id);

    const Id openingPlacement = placement(hostPlacement->second, at, xAxis);
    const Id voidProfile = rectangle({0, 0}, W, T + 40);
    const Id voidBody = extrusion(voidProfile, H, {0, 0, 0});
    const Id voidShape = shape({voidBody}, "SweptSolid");
    const Id openingEntity =
        add("IFCOPENINGELEMENT(" + IFCExporter::str(IFCExporter::guid("opening:" + idText)) + "," + ifcRef(oh) + "," +
            IFCExporter::str("Opening " + idText) + ",$,$," + ifcRef(openingPlacement) + "," + ifcRef(voidShape) +
            ",$,.OPENING.)");
    add("IFCRELVOIDSELEMENT(" + IFCExporter::str(IFCExporter::guid("rel:voids:" + idText)) + "," + ifcRef(oh) +
        ",$,$," + ifcRef(hostEntity->second) + "," + ifcRef(openingEntity) + ")");
    if (o->kind == OpeningKind::opening) return;

    const Id fillPlacement = placement(hostPlacement->second, at, xAxis);
    std::vector<Id> items;
    std::string type = options.tessellated() ? "Tessellation" : "Brep";
    if (meshGroups_.count(e.id)) {
        const Vec2 origin2 = (cs + d * o->offset) * k;
        const auto elevation = storeyElevation.find(key);
        const double zb = (o->sill + w->baseOffset) * k + (elevation == storeyElevation.end() ? 0 : elevation->second);
        const double kk = k;
        items = brep(e.id, [=](const Vec3& p) {
            const double x = p.x * kk - origin2.x, y = p.y * kk - origin2.y;
            return Vec3{x * d.x + y * d.y, y * d.x - x * d.y, p.z * kk - zb};
        });
    }
    if (items.empty()) {
        const Id panel = rectangle({0, 0}, W, std::min(T, std::max(20.0, o->frameWidth * k)));
        const Id solid = extrusion(panel, H, {0, 0, 0});
        style(solid, e.material);
        items = {solid};
        type = "SweptSolid";
    }
    const Id fillShape = shape(items, type);
    const auto mark = e.props.find("mark");
    const std::string tag = IFCExporter::str(mark == e.props.end() ? idText : mark->second);
    const std::string head = eg(e) + "," + ifcRef(oh) + ",";
    const std::string middle = ",$,$," + ifcRef(fillPlacement) + "," + ifcRef(fillShape) + "," + tag + "," + r(H) +
                               "," + r(W) + ",";
    Id fill = 0;
    std::string kind;
    if (o->kind == OpeningKind::window) {
        std::string partitioning = ".SINGLE_PANEL.";
        if (o->windowStyle == WindowStyle::doubleCasement || o->windowStyle == WindowStyle::sliding)
            partitioning = ".DOUBLE_PANEL_VERTICAL.";
        else if (o->windowStyle == WindowStyle::hung)
            partitioning = ".DOUBLE_PANEL_HORIZONTAL.";
        fill = add("IFCWINDOW(" + head + IFCExporter::str(name(e, "Window")) + middle + ".WINDOW.," + partitioning +
                   ",$)");
        commonProps(e, fill, "Pset_WindowCommon", {{"IsExternal", ifcBool(isExternal(e, isExternal(*host, true)))}});
        kind = "window";
    } else {
        std::string operation;
        switch (o->doorStyle) {
            case DoorStyle::single: operation = o->flipHand ? ".SINGLE_SWING_RIGHT." : ".SINGLE_SWING_LEFT."; break;
            case DoorStyle::doubleLeaf: operation = ".DOUBLE_DOOR_SINGLE_SWING."; break;
            case DoorStyle::sliding: operation = ".SLIDING_TO_LEFT."; break;
            case DoorStyle::folding: operation = ".FOLDING_TO_LEFT."; break;
            case DoorStyle::revolving: operation = ".REVOLVING."; break;
            case DoorStyle::garage: operation = ".ROLLINGUP."; break;
        }
        fill = add("IFCDOOR(" + head + IFCExporter::str(name(e, "Door")) + middle + ".DOOR.," + operation + ",$)");
        const bool hostDefault = ifcLowerType(w->wallType).find("exterior") != std::string::npos;
        commonProps(e, fill, "Pset_DoorCommon", {{"IsExternal", ifcBool(isExternal(e, isExternal(*host, hostDefault)))}});
        kind = "door";
    }
    add("IFCRELFILLSELEMENT(" + IFCExporter::str(IFCExporter::guid("rel:fills:" + idText)) + "," + ifcRef(oh) +
        ",$,$," + ifcRef(openingEntity) + "," + ifcRef(fill) + ")");
    useType(kind, o->typeName, fill);
    elementEntity[e.id] = fill;
    contained[key].push_back(fill);
    useMaterial(e.material, fill);
}

// ---- slabs, footings, coverings ------------------------------------------------

std::optional<std::pair<IFCBuilder::Id, IFCBuilder::Id>> IFCBuilder::slabBody(const BIMElement& e,
                                                                              const SlabGeom& s,
                                                                              std::optional<Id> relTo) {
    if (std::fabs(s.slope) <= 1e-9) {
        const Id place = placement(relTo, {0, 0, (s.topOffset - s.thickness) * k});
        const auto profile = arbitraryProfile(s.boundary, s.holes);
        if (!profile) return std::nullopt;
        const Id solid = extrusion(*profile, s.thickness * k, {0, 0, 0});
        style(solid, e.material);
        return std::pair{place, solid};
    }
    const double slope = s.slope * kPi / 180;
    const double cosS = std::cos(slope), sinS = std::sin(slope);
    if (!(std::fabs(cosS) > 0.05)) return std::nullopt;
    const double dir = s.slopeDirection;
    const double cosD = std::cos(dir), sinD = std::sin(dir);
    const Vec2 c = s.slopeOrigin ? *s.slopeOrigin : (s.boundary.empty() ? Vec2{0, 0} : s.boundary.front());
    const double hv = s.thickness / std::max(0.05, std::fabs(cosS));
    auto pdir = [&](double x, double y, double z) {
        return add("IFCDIRECTION((" + ifcRatio(x) + "," + ifcRatio(y) + "," + ifcRatio(z) + "))");
    };
    const Id p = point3(c.x * k, c.y * k, (s.topOffset - hv) * k);
    const Id zAxis = pdir(-sinS * cosD, -sinS * sinD, cosS);
    const Id xAxis = pdir(cosS * cosD, cosS * sinD, sinS);
    const Id axis = add("IFCAXIS2PLACEMENT3D(" + ifcRef(p) + "," + ifcRef(zAxis) + "," + ifcRef(xAxis) + ")");
    const Id place = add("IFCLOCALPLACEMENT(" + (relTo ? ifcRef(*relTo) : std::string("$")) + "," + ifcRef(axis) + ")");
    auto inPlane = [&](const std::vector<Vec2>& loop) {
        std::vector<Vec2> out;
        out.reserve(loop.size());
        for (const Vec2& q : loop)
            out.push_back({((q.x - c.x) * cosD + (q.y - c.y) * sinD) / cosS, (q.y - c.y) * cosD - (q.x - c.x) * sinD});
        return out;
    };
    std::vector<std::vector<Vec2>> holes;
    for (const auto& h : s.holes) holes.push_back(inPlane(h));
    const auto profile = arbitraryProfile(inPlane(s.boundary), holes);
    if (!profile) return std::nullopt;  // the placement stays, referenced by nothing
    const Id up = pdir(sinS, 0, cosS);
    const Id o = point3(0, 0, 0);
    const Id position = add("IFCAXIS2PLACEMENT3D(" + ifcRef(o) + ",$,$)");
    const Id solid = add("IFCEXTRUDEDAREASOLID(" + ifcRef(*profile) + "," + ifcRef(position) + "," + ifcRef(up) + "," +
                         r(std::max(0.001, hv * k)) + ")");
    style(solid, e.material);
    return std::pair{place, solid};
}

namespace {

// The one product writer of slabs, footings and coverings: the body, the
// representation and the product; nothing when the body cannot be made.
std::optional<IFCBuilder::Id> ifcSlabProduct(IFCBuilder& b, const BIMElement& e, std::string_view entity,
                                             std::string_view word, std::string_view predefined) {
    const auto* s = std::get_if<SlabGeom>(&e.geometry.value);
    if (!s) return std::nullopt;
    const std::int64_t key = b.levelOf(e);
    std::optional<IFCBuilder::Id> relTo;
    if (auto it = b.storeyPlacement.find(key); it != b.storeyPlacement.end()) relTo = it->second;
    const auto body = b.slabBody(e, *s, relTo);
    if (!body) return std::nullopt;
    const IFCBuilder::Id rep = b.shape({body->second}, "SweptSolid");
    const IFCBuilder::Id product =
        b.add(std::string(entity) + "(" + b.eg(e) + "," + ifcRef(b.oh) + "," + IFCExporter::str(IFCBuilder::name(e, word)) +
              ",$,$," + ifcRef(body->first) + "," + ifcRef(rep) + "," + IFCExporter::str(std::to_string(e.id)) + "," +
              std::string(predefined) + ")");
    b.elementEntity[e.id] = product;
    b.contained[key].push_back(product);
    return product;
}

}  // namespace

void IFCBuilder::slab(const BIMElement& e) {
    const auto kind = e.props.find("kind");
    const bool landing = kind != e.props.end() && kind->second == "landing";
    const auto product = ifcSlabProduct(*this, e, "IFCSLAB", "Slab", landing ? ".LANDING." : ".FLOOR.");
    if (!product) return;
    useMaterial(e.material, *product);
    std::vector<Pair> pairs = {{"IsExternal", ifcBool(isExternal(e, false))}, {"LoadBearing", ifcBool(true)}};
    for (auto& p : slopeProps(std::get<SlabGeom>(e.geometry.value))) pairs.push_back(std::move(p));
    commonProps(e, *product, "Pset_SlabCommon", std::move(pairs));
}

void IFCBuilder::footing(const BIMElement& e) {
    std::string predefined = ".PAD_FOOTING.";
    if (auto host = e.props.find("host"); host != e.props.end()) {
        std::string_view digits = host->second;
        if (!digits.empty() && (digits[0] == '+' || digits[0] == '-')) digits.remove_prefix(1);
        const bool integral = !digits.empty() && digits.size() <= 18 &&
                              std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; });
        if (integral) {
            const BIMElement* hostElement = element(std::stoll(host->second));
            if (hostElement && hostElement->geometry.kind() == BIMGeometry::Case::wall) predefined = ".STRIP_FOOTING.";
        }
    }
    const auto product = ifcSlabProduct(*this, e, "IFCFOOTING", "Footing", predefined);
    if (!product) return;
    useMaterial(e.material, *product);
    commonProps(e, *product, "Pset_FootingCommon", {{"LoadBearing", ifcBool(true)}});
}

void IFCBuilder::covering(const BIMElement& e) {
    const auto product = ifcSlabProduct(*this, e, "IFCCOVERING", "Ceiling", ".CEILING.");
    if (!product) return;
    useMaterial(e.material, *product);
    commonProps(e, *product, "Pset_CoveringCommon", {{"IsExternal", ifcBool(false)}});
}

// ---- columns, beams, spaces ----------------------------------------------------

void IFCBuilder::column(const BIMElement& e) {
    const auto* c = std::get_if<ColumnGeom>(&e.geometry.value);
    if (!c) return;
    const std::int64_t key = levelOf(e);
    std::optional<Id> relTo;
    if (auto it = storeyPlacement.find(key); it != storeyPlacement.end()) relTo = it->second;
    const Id place = placement(relTo, {c->position.x * k, c->position.y * k, c->baseOffset * k},
                               Vec2{std::cos(c->rotation), std::sin(c->rotation)});
    Id profile = 0;
    if (c->round) {
        const Id centre = point2({0, 0});
        const Id position = add("IFCAXIS2PLACEMENT2D(" + ifcRef(centre) + ",$)");
        profile = add("IFCCIRCLEPROFILEDEF(.AREA.,$," + ifcRef(position) + "," +
                      r(std::max(0.001, c->width * k * 0.5)) + ")");
    } else {
        profile = rectangle({0, 0}, c->width * k, c->depth * k);
    }
    const Id solid = extrusion(profile, c->height * k, {0, 0, 0});
    style(solid, e.material);
    const Id rep = shape({solid}, "SweptSolid");
    const Id product = add("IFCCOLUMN(" + eg(e) + "," + ifcRef(oh) + "," + IFCExporter::str(name(e, "Column")) +
                           ",$,$," + ifcRef(place) + "," + ifcRef(rep) + "," + IFCExporter::str(std::to_string(e.id)) +
                           ",.COLUMN.)");
    elementEntity[e.id] = product;
    contained[key].push_back(product);
    useMaterial(e.material, product);
    commonProps(e, product, "Pset_ColumnCommon",
                {{"LoadBearing", ifcBool(true)}, {"IsExternal", ifcBool(isExternal(e, false))}});
}

void IFCBuilder::beam(const BIMElement& e) {
    const auto* b = std::get_if<BeamGeom>(&e.geometry.value);
    if (!b) return;
    const double length = b->start.distance(b->end) * k;
    if (!(length > 0.001)) return;
    const std::int64_t key = levelOf(e);
    std::optional<Id> relTo;
    if (auto it = storeyPlacement.find(key); it != storeyPlacement.end()) relTo = it->second;
    const Id place = placement(relTo, {b->start.x * k, b->start.y * k, (b->topOffset - b->depth) * k}, b->end - b->start);
    const Id profile = rectangle({length / 2, 0}, length, b->width * k);
    const Id solid = extrusion(profile, b->depth * k, {0, 0, 0});
    style(solid, e.material);
    const Id rep = shape({solid}, "SweptSolid", {{0, 0}, {length / k, 0}});
    const Id product = add("IFCBEAM(" + eg(e) + "," + ifcRef(oh) + "," + IFCExporter::str(name(e, "Beam")) + ",$,$," +
                           ifcRef(place) + "," + ifcRef(rep) + "," + IFCExporter::str(std::to_string(e.id)) +
                           ",.BEAM.)");
    elementEntity[e.id] = product;
    contained[key].push_back(product);
    useMaterial(e.material, product);
    commonProps(e, product, "Pset_BeamCommon",
                {{"LoadBearing", ifcBool(true)},
                 {"Span", "IFCPOSITIVELENGTHMEASURE(" + r(std::max(0.001, length)) + ")"}});
}

void IFCBuilder::space(const BIMElement& e) {
    const auto* s = std::get_if<SpaceGeom>(&e.geometry.value);
    if (!s) return;
    const std::int64_t key = levelOf(e);
    std::optional<Id> relTo;
    if (auto it = storeyPlacement.find(key); it != storeyPlacement.end()) relTo = it->second;
    const Id place = placement(relTo, {0, 0, 0});
    std::string rep = "$";
    if (const auto profile = arbitraryProfile(s->boundary, {})) {
        const Id solid = extrusion(*profile, s->height * k, {0, 0, 0});
        rep = ifcRef(shape({solid}, "SweptSolid"));
    }
    const Id product =
        add("IFCSPACE(" + eg(e) + "," + ifcRef(oh) + "," +
            IFCExporter::str(s->number.empty() ? std::to_string(e.id) : s->number) + ",$,$," + ifcRef(place) + "," +
            rep + "," + IFCExporter::str(s->name) + ",.ELEMENT.,.INTERNAL.,$)");
    elementEntity[e.id] = product;
    spaces[key].push_back(product);
    const double area = std::fabs(GeometryOps::signedArea(s->boundary)) * k * k / 1000000;
    commonProps(e, product, "Pset_SpaceCommon",
                {{"IsExternal", ifcBool(false)}, {"NetPlannedArea", "IFCAREAMEASURE(" + r(area) + ")"}});
}

}  // namespace zorva
