// Entities and building elements from loose agent objects, and partial changes
// to existing ones.
//
// An agent names a type and gives only the fields it cares about:
//
//   {"type": "wall", "start": [0, 0], "end": [5000, 0]}
//
// becomes the default wall's JSON object with "start" and "end" replaced, and
// that complete object is decoded by the records' own coding. A patch works the
// same way with the object's current geometry in place of the default, so
// every field the patch does not mention keeps its value.

#include "engine/Host/JsonBridge.h"

#include "engine/Math/Vector.h"
#include "engine/Math/TextCase.h"
#include "engine/Model/Document.h"
#include "engine/Model/Entity.h"
#include "engine/Model/Levels.h"
#include "engine/Model/Solid.h"

#include <boost/json.hpp>

#include <numbers>

namespace zorva::ZorvaJSON {

namespace {

std::string jsonText(const boost::json::string& s) { return std::string(s.data(), s.size()); }

std::optional<std::string> textMember(const boost::json::object& o, std::string_view key) {
    const auto* v = o.if_contains(key);
    if (v && v->is_string()) return jsonText(v->get_string());
    return std::nullopt;
}

// The door, window and opening defaults differ only in size and kind.
OpeningGeom openingDefault(OpeningKind kind, double width, double height, double sill) {
    OpeningGeom g;
    g.kind = kind;
    g.hostWall = 0;
    g.width = width;
    g.height = height;
    g.sill = sill;
    g.doorStyle = DoorStyle::single;
    g.windowStyle = WindowStyle::casement;
    g.frameWidth = 50;
    return g;
}

template <class Table>
std::optional<boost::json::value> defaultObject(const Table& table, const std::string& type) {
    auto it = table.find(type);
    if (it == table.end()) return std::nullopt;
    return object(it->second);
}

// The geometry source of an add: a "geometry" object member, else the flat form.
const boost::json::object& geometrySource(const boost::json::object& o) {
    if (const auto* g = o.if_contains("geometry"); g && g->is_object()) return g->get_object();
    return o;
}

void checkLevel(const ZorvaDocument& doc, std::int64_t level) {
    if (!doc.level(level)) throw BridgeError("level " + std::to_string(level) + " does not exist");
}

// A change of "type" makes the old "kind" meaningless: a door's kind would
// otherwise outvote the window it is turned into, a dimension's kind would
// fail to read as a solid's. The kind then comes from the new type's default.
void dropStaleKind(boost::json::object& g, const boost::json::object& change) {
    const boost::json::object* inner = nullptr;
    if (const auto* v = change.if_contains("geometry"); v && v->is_object()) inner = &v->get_object();
    const boost::json::value* newType = change.if_contains("type");
    if (inner && inner->contains("type")) newType = inner->if_contains("type");
    if (!newType) return;
    bool kindGiven = change.contains("kind") || (inner && inner->contains("kind"));
    const auto* oldType = g.if_contains("type");
    if (!kindGiven && (!oldType || *oldType != *newType)) g.erase("kind");
}

}  // namespace

// ---- tables ----

const std::map<std::string, Geometry>& geometryDefaults() {
    static const std::map<std::string, Geometry> table = [] {
        std::map<std::string, Geometry> t;
        t["point"] = Geometry(Vec2{0, 0});
        t["line"] = Geometry(LineGeom{});
        t["circle"] = Geometry(CircleGeom{.center = {}, .radius = 1});
        t["arc"] = Geometry(ArcGeom{.center = {}, .radius = 1, .start = 0, .end = std::numbers::pi});
        t["ellipse"] = Geometry(EllipseGeom{.center = {}, .majorAxis = {1, 0}, .ratio = 0.5, .start = 0,
                                            .end = 2 * std::numbers::pi});
        t["polyline"] = Geometry(PolylineGeom{});
        t["spline"] = Geometry(SplineGeom{.degree = 3});
        TextGeom text;
        text.height = 250;
        text.style = "Standard";
        t["text"] = Geometry(text);
        DimensionGeom dim;
        dim.style = "Standard";
        t["dimension"] = Geometry(dim);
        HatchGeom hatch;
        hatch.pattern = "SOLID";
        hatch.scale = 1;
        t["hatch"] = Geometry(hatch);
        t["insert"] = Geometry(InsertGeom{});
        LeaderGeom leader;
        leader.textHeight = 2.5;
        t["leader"] = Geometry(leader);
        ImageGeom image;
        image.size = {1000, 1000};
        t["image"] = Geometry(image);
        TableGeom tableGeom;
        tableGeom.rowHeight = 500;
        tableGeom.textHeight = 2.5;
        t["table"] = Geometry(tableGeom);
        SolidGeom solid;
        solid.kind = SolidGeom::Kind::box;
        solid.size = {1000, 1000, 1000};
        t["solid"] = Geometry(solid);
        return t;
    }();
    return table;
}

const std::map<std::string, BIMGeometry>& elementDefaults() {
    static const std::map<std::string, BIMGeometry> table = [] {
        std::map<std::string, BIMGeometry> t;
        WallGeom wall;
        wall.thickness = 200;
        wall.height = 3000;
        wall.justification = WallJustification::center;
        t["wall"] = wall;
        SlabGeom slab;
        slab.thickness = 200;
        t["slab"] = slab;
        ColumnGeom column;
        column.width = 300;
        column.depth = 300;
        column.height = 3000;
        t["column"] = column;
        BeamGeom beam;
        beam.width = 200;
        beam.depth = 400;
        beam.topOffset = 3000;
        t["beam"] = beam;
        t["door"] = openingDefault(OpeningKind::door, 900, 2100, 0);
        t["window"] = openingDefault(OpeningKind::window, 1200, 1200, 900);
        t["opening"] = openingDefault(OpeningKind::opening, 900, 2100, 0);
        RoofGeom roof;
        roof.kind = RoofKind::gable;
        roof.pitch = 30;
        roof.thickness = 250;
        roof.overhang = 500;
        roof.baseOffset = 3000;
        t["roof"] = roof;
        StairGeom stair;
        stair.width = 1000;
        stair.totalRise = 3000;
        stair.riserCount = 17;
        stair.treadDepth = 280;
        stair.kind = StairKind::straight;
        t["stair"] = stair;
        RailingGeom railing;
        railing.height = 1000;
        t["railing"] = railing;
        SpaceGeom space;
        space.name = "Room";
        space.height = 2700;
        t["space"] = space;
        CurtainWallGeom curtain;
        curtain.height = 3000;
        curtain.gridU = 1200;
        curtain.gridV = 1500;
        curtain.mullionSize = 60;
        t["curtainWall"] = curtain;
        ComponentGeom component;
        component.category = "Furniture";
        component.size = {600, 600, 750};
        t["component"] = component;
        GridLineGeom grid;
        grid.label = "A";
        t["grid"] = grid;
        return t;
    }();
    return table;
}

const std::map<std::string, std::string>& typeAliases() {
    static const std::map<std::string, std::string> table{
        {"pline", "polyline"}, {"lwpolyline", "polyline"}, {"mtext", "text"},          {"room", "space"},
        {"gridline", "grid"},  {"curtainwall", "curtainWall"}, {"block", "insert"},   {"box", "solid"},
    };
    return table;
}

// ---- completing an agent's object ----

boost::json::object mergedWithDefaults(const boost::json::object& object, const DefaultLookup& defaults) {
    const auto* typeValue = object.if_contains("type");
    if (!typeValue || !typeValue->is_string()) throw BridgeError("object needs a \"type\"");
    std::string name = jsonText(typeValue->get_string());
    if (auto alias = typeAliases().find(TextCase::lower(name)); alias != typeAliases().end()) name = alias->second;

    std::optional<boost::json::value> found = defaults(name);
    if (!found || !found->is_object()) throw BridgeError("unknown type \"" + name + "\"");
    boost::json::object merged = std::move(found->get_object());

    boost::json::object m = normalize(object).as_object();
    if (const auto* canonical = merged.if_contains("type"))
        m["type"] = *canonical;
    else
        m.erase("type");
    if (name == "polyline" && !m.contains("vertices"))
        if (const auto* points = m.if_contains("points")) m["vertices"] = *points;
    if (name == "text" && !m.contains("content"))
        if (const auto* t = m.if_contains("text")) m["content"] = *t;
    if (auto* v = m.if_contains("vertices")) *v = vertices(*v);
    if (auto* loops = m.if_contains("loops"); loops && loops->is_array())
        for (auto& loop : loops->get_array())
            if (loop.is_array())
                for (auto& v : loop.get_array()) v = vertex(v);

    for (auto& member : m) merged[member.key()] = std::move(member.value());
    return merged;
}

Geometry geometry(const boost::json::object& object) {
    auto lookup = [](const std::string& type) { return defaultObject(geometryDefaults(), type); };
    return decodeGeometry(mergedWithDefaults(object, lookup));
}

BIMGeometry bimGeometry(const boost::json::object& object) {
    auto lookup = [](const std::string& type) { return defaultObject(elementDefaults(), type); };
    return decodeBIMGeometry(mergedWithDefaults(object, lookup));
}

// ---- new objects ----

Entity entity(const boost::json::value& value, const ZorvaDocument& doc) {
    if (!value.is_object()) throw BridgeError("entity must be an object");
    const auto& o = value.get_object();
    Entity e;
    e.geometry = geometry(geometrySource(o));
    e.layer = textMember(o, "layer").value_or(doc.currentLayer);
    e.color = ColorRef::byLayer();
    if (const auto* c = o.if_contains("color"))
        if (auto parsed = ColorRef::parse(describe(*c))) e.color = *parsed;
    e.linetype = textMember(o, "linetype");
    e.lineweight = doubleValue(o.if_contains("lineweight"));
    e.props = stringDict(o.if_contains("props"));
    return e;
}

ElementSpec element(const boost::json::value& value, const ZorvaDocument& doc) {
    if (!value.is_object()) throw BridgeError("element must be an object");
    const auto& o = value.get_object();
    ElementSpec spec;
    spec.geometry = bimGeometry(geometrySource(o));
    if (const auto* opening = std::get_if<OpeningGeom>(&spec.geometry.value)) {
        auto host = doc.element(opening->hostWall);
        if (!host || !std::holds_alternative<WallGeom>(host->geometry.value))
            throw BridgeError("hostWall " + std::to_string(opening->hostWall) + " is not a wall");
    }
    spec.level = intValue(o.if_contains("level"));
    if (spec.level) checkLevel(doc, *spec.level);
    spec.layer = textMember(o, "layer");
    spec.material = textMember(o, "material");
    spec.name = textMember(o, "name").value_or("");
    spec.props = stringDict(o.if_contains("props"));
    return spec;
}

// ---- changing an object ----

namespace {

// Shared by entities and elements: "layer", "props" and the geometry members.
// Returns false when the member is not one of them.
bool applyCommon(ZorvaDocument& doc, std::string& layer, std::map<std::string, std::string>& props,
                 boost::json::object& g, bool& geometryChanged, std::string_view key, const boost::json::value& value) {
    if (key == "layer") {
        if (value.is_string()) {
            std::string name = jsonText(value.get_string());
            doc.ensureLayer(name);
            layer = name;
        }
        return true;
    }
    if (key == "props") {
        for (auto& [k, v] : stringDict(&value)) props[k] = v;
        return true;
    }
    if (key == "geometry") {
        if (value.is_object()) {
            for (const auto& m : value.get_object()) g[m.key()] = m.value();
            geometryChanged = true;
        }
        return true;
    }
    return false;
}

boost::json::object geometryObject(const boost::json::value& j) {
    return j.is_object() ? j.get_object() : boost::json::object();
}

}  // namespace

void patch(ZorvaDocument& doc, std::int64_t id, const boost::json::object& change) {
    bool geometryChanged = false;
    if (auto index = doc.entityIndex(id)) {
        Entity e = doc.entities[*index];
        boost::json::object g = geometryObject(object(e.geometry));
        dropStaleKind(g, change);
        for (const auto& member : change) {
            std::string_view key = member.key();
            const auto& value = member.value();
            if (key == "id") continue;
            if (applyCommon(doc, e.layer, e.props, g, geometryChanged, key, value)) continue;
            if (key == "color") {
                if (auto c = ColorRef::parse(describe(value))) e.color = *c;
            } else if (key == "linetype") {
                e.linetype = value.is_string() ? std::optional<std::string>(jsonText(value.get_string())) : std::nullopt;
            } else if (key == "lineweight") {
                e.lineweight = doubleValue(&value);
            } else {
                g[key] = value;
                geometryChanged = true;
            }
        }
        if (geometryChanged) e.geometry = geometry(g);
        doc.entities.mut(*index) = std::move(e);
        return;
    }
    if (auto index = doc.elementIndex(id)) {
        BIMElement e = doc.elements[*index];
        boost::json::object g = geometryObject(object(e.geometry));
        dropStaleKind(g, change);
        for (const auto& member : change) {
            std::string_view key = member.key();
            const auto& value = member.value();
            if (key == "id") continue;
            if (applyCommon(doc, e.layer, e.props, g, geometryChanged, key, value)) continue;
            if (key == "level") {
                if (auto level = intValue(&value)) {
                    checkLevel(doc, *level);
                    e.level = *level;
                }
            } else if (key == "name") {
                e.name = describe(value);
            } else if (key == "material") {
                e.material = value.is_string() ? std::optional<std::string>(jsonText(value.get_string())) : std::nullopt;
            } else {
                g[key] = value;
                geometryChanged = true;
            }
        }
        if (geometryChanged) e.geometry = bimGeometry(g);
        doc.elements.mut(*index) = std::move(e);
        return;
    }
    throw BridgeError("no object with id " + std::to_string(id));
}

}  // namespace zorva::ZorvaJSON
