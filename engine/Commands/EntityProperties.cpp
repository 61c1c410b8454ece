// The property rows of drafting entities: the rows every entity has, the
// label mode of element tags, then the rows of the geometry kind.

#include "engine/Drafting/PropertyAccess.h"
#include "engine/Geometry/CommandGeometry.h"
#include "engine/Geometry/GeometryOps.h"
#include "engine/Model/Entity.h"
#include "engine/Model/Solid.h"

#include <cmath>

namespace zorva::PropertyAccess {

namespace {

using EntityRows = std::vector<P<Entity>>;

// Payload rows as entity rows: a write stores the changed payload back as
// the entity's geometry.
template <class G>
EntityRows onEntityGeometry(const std::vector<P<G>>& rows) {
    return lift<G, Entity>(
        rows, [](const Entity& e) { return e.geometry.as<G>(); },
        [](Entity& e, G g) { e.geometry = Geometry(std::move(g)); });
}

// A number that must be above zero (NaN refused), through a field accessor.
template <class G>
P<G> positive(std::string name, std::function<double&(G&)> field, std::function<double(const G&)> value) {
    return {std::move(name), [value](const G& g) { return number(value(g)); },
            [field](G& g, std::string_view text) {
                auto v = readNumber(text);
                if (!v || !(*v > 0)) return false;
                field(g) = *v;
                return true;
            }};
}

// ---- the rows every entity has ----------------------------------------------------

EntityRows commonEntityRows() {
    EntityRows rows;
    rows.push_back(readOnly<Entity>("id", [](const Entity& e) { return std::to_string(e.id); }));
    rows.push_back(readOnly<Entity>("type", [](const Entity& e) { return e.typeName(); }));
    rows.push_back(s("layer", &Entity::layer));
    rows.push_back({"color", [](const Entity& e) { return e.color.text(); },
                    [](Entity& e, std::string_view text) {
                        auto color = ColorRef::parse(text);
                        if (!color) return false;
                        e.color = *color;
                        return true;
                    }});
    rows.push_back({"linetype", [](const Entity& e) { return e.linetype.value_or("ByLayer"); },
                    [](Entity& e, std::string_view text) {
                        if (lowered(text) == "bylayer") e.linetype = std::nullopt;
                        else e.linetype = std::string(text);
                        return true;
                    }});
    rows.push_back({"lineweight",
                    [](const Entity& e) { return e.lineweight ? number(*e.lineweight) : std::string("ByLayer"); },
                    [](Entity& e, std::string_view text) {
                        if (lowered(text) == "bylayer") {
                            e.lineweight = std::nullopt;
                            return true;
                        }
                        auto v = readNumber(text);
                        if (!v || !(*v >= 0)) return false;
                        e.lineweight = *v;
                        return true;
                    }});
    return rows;
}

// Only "automatic" is accepted: it drops the tag's own text so that it shows
// its automatic label again. A manual label comes from writing `content`.
P<Entity> labelModeRow() {
    return {"labelMode",
            [](const Entity& e) { return std::string(e.props.count("tagTextOverride") ? "Manual" : "Automatic"); },
            [](Entity& e, std::string_view text) {
                if (lowered(text) != "automatic") return false;
                e.props.erase("tagTextOverride");
                return true;
            }};
}

// ---- rows by geometry kind --------------------------------------------------------

EntityRows pointRows() {
    EntityRows rows;
    for (bool y : {false, true})
        rows.push_back({y ? "y" : "x",
                        [y](const Entity& e) {
                            const Vec2* p = e.geometry.as<Vec2>();
                            return p ? number(y ? p->y : p->x) : std::string();
                        },
                        [y](Entity& e, std::string_view text) {
                            Vec2* p = e.geometry.mut<Vec2>();
                            auto v = readNumber(text);
                            if (!p || !v) return false;
                            (y ? p->y : p->x) = *v;
                            return true;
                        }});
    return rows;
}

std::vector<P<LineGeom>> lineRows() {
    auto rows = v("start", &LineGeom::a);
    append(rows, v("end", &LineGeom::b));
    rows.push_back(readOnly<LineGeom>("length", [](const LineGeom& g) { return number(g.a.distance(g.b)); }));
    rows.push_back(readOnly<LineGeom>("angle", [](const LineGeom& g) { return number(deg(normAngle((g.b - g.a).angle()))); }));
    return rows;
}

std::vector<P<CircleGeom>> circleRows() {
    auto rows = v("center", &CircleGeom::center);
    rows.push_back(d("radius", &CircleGeom::radius, 1e-9));
    rows.push_back({"diameter", [](const CircleGeom& g) { return number(2 * g.radius); },
                    [](CircleGeom& g, std::string_view text) {
                        auto v = readNumber(text);
                        if (!v || !(*v > 0)) return false;
                        g.radius = *v / 2;
                        return true;
                    }});
    rows.push_back(readOnly<CircleGeom>("area", [](const CircleGeom& g) { return number(kPi * g.radius * g.radius, 2); }));
    rows.push_back(readOnly<CircleGeom>("circumference", [](const CircleGeom& g) { return number(kTwoPi * g.radius, 2); }));
    return rows;
}

std::vector<P<ArcGeom>> arcRows() {
    auto rows = v("center", &ArcGeom::center);
    rows.push_back(d("radius", &ArcGeom::radius, 1e-9));
    rows.push_back(angle("startAngle", &ArcGeom::start));
    rows.push_back(angle("endAngle", &ArcGeom::end));
    rows.push_back(readOnly<ArcGeom>("length", [](const ArcGeom& g) {
        double sweep = normAngle(g.end - g.start);
        if (sweep < 1e-9) sweep = kTwoPi;  // equal ends make a full circle
        return number(sweep * g.radius);
    }));
    return rows;
}

std::vector<P<EllipseGeom>> ellipseRows() {
    auto rows = v("center", &EllipseGeom::center);
    rows.push_back(d("ratio", &EllipseGeom::ratio, 1e-6));
    rows.push_back(readOnly<EllipseGeom>("majorRadius", [](const EllipseGeom& g) { return number(g.majorAxis.length()); }));
    return rows;
}

std::vector<P<PolylineGeom>> polylineRows() {
    std::vector<P<PolylineGeom>> rows;
    rows.push_back(b("closed", &PolylineGeom::closed));
    rows.push_back(d("width", &PolylineGeom::width, 0.0));
    rows.push_back(readOnly<PolylineGeom>("vertices", [](const PolylineGeom& g) { return std::to_string(g.vertices.size()); }));
    rows.push_back(readOnly<PolylineGeom>("length", [](const PolylineGeom& g) { return number(GeometryOps::polylineLength(g)); }));
    rows.push_back(readOnly<PolylineGeom>("area", [](const PolylineGeom& g) {
        return g.closed ? number(std::fabs(GeometryOps::signedArea(g.vertices)), 2) : std::string();
    }));
    return rows;
}

std::vector<P<SplineGeom>> splineRows() {
    std::vector<P<SplineGeom>> rows;
    rows.push_back(b("closed", &SplineGeom::closed));
    rows.push_back(i("degree", &SplineGeom::degree, 1));
    return rows;
}

std::vector<P<TextGeom>> textRows() {
    auto rows = v("position", &TextGeom::position);
    rows.push_back(s("content", &TextGeom::content));
    rows.push_back(d("height", &TextGeom::height, 1e-6));
    rows.push_back(angle("rotation", &TextGeom::rotation));
    rows.push_back(s("style", &TextGeom::style));
    rows.push_back(e2("halign", &TextGeom::halign));
    rows.push_back(e2v("valign", &TextGeom::valign));
    rows.push_back(d("width", &TextGeom::width, 0.0));
    return rows;
}

std::vector<P<DimensionGeom>> dimensionRows() {
    std::vector<P<DimensionGeom>> rows;
    rows.push_back(readOnly<DimensionGeom>("kind", [](const DimensionGeom& g) { return std::string(enumName(g.kind)); }));
    rows.push_back(optS("textOverride", &DimensionGeom::textOverride));
    rows.push_back(s("style", &DimensionGeom::style));
    rows.push_back(readOnly<DimensionGeom>("measurement",
                                           [](const DimensionGeom& g) { return number(CommandHelpers::dimMeasurement(g)); }));
    return rows;
}

std::vector<P<HatchGeom>> hatchRows() {
    std::vector<P<HatchGeom>> rows;
    rows.push_back(s("pattern", &HatchGeom::pattern));
    rows.push_back(d("scale", &HatchGeom::scale, 1e-9));
    rows.push_back(angle("angle", &HatchGeom::angle));
    rows.push_back(readOnly<HatchGeom>("area", [](const HatchGeom& g) {
        double area = 0;
        for (const HatchRegion& r : GeometryOps::hatchRegions(g)) area += r.hole ? -r.area : r.area;
        return number(area, 2);
    }));
    return rows;
}

// A scale factor may be negative (a mirrored insert) but never zero.
P<InsertGeom> scaleRow(std::string name, bool y) {
    return {std::move(name), [y](const InsertGeom& g) { return number(y ? g.scale.y : g.scale.x); },
            [y](InsertGeom& g, std::string_view text) {
                auto v = readNumber(text);
                if (!v || *v == 0) return false;
                (y ? g.scale.y : g.scale.x) = *v;
                return true;
            }};
}

std::vector<P<InsertGeom>> insertRows() {
    std::vector<P<InsertGeom>> rows;
    rows.push_back(s("block", &InsertGeom::block));
    append(rows, v("position", &InsertGeom::position));
    rows.push_back(scaleRow("scaleX", false));
    rows.push_back(scaleRow("scaleY", true));
    rows.push_back(angle("rotation", &InsertGeom::rotation));
    return rows;
}

std::vector<P<LeaderGeom>> leaderRows() {
    std::vector<P<LeaderGeom>> rows;
    rows.push_back(s("text", &LeaderGeom::text));
    rows.push_back(d("textHeight", &LeaderGeom::textHeight, 1e-6));
    return rows;
}

std::vector<P<ImageGeom>> imageRows() {
    std::vector<P<ImageGeom>> rows;
    rows.push_back(s("path", &ImageGeom::path));
    append(rows, v("origin", &ImageGeom::origin));
    append(rows, v("size", &ImageGeom::size));
    rows.push_back(angle("rotation", &ImageGeom::rotation));
    return rows;
}

std::vector<P<TableGeom>> tableRows() {
    auto rows = v("origin", &TableGeom::origin);
    rows.push_back(d("rowHeight", &TableGeom::rowHeight, 1e-6));
    rows.push_back(d("textHeight", &TableGeom::textHeight, 1e-6));
    rows.push_back(readOnly<TableGeom>("rows", [](const TableGeom& g) { return std::to_string(g.cells.size()); }));
    rows.push_back(readOnly<TableGeom>("columns", [](const TableGeom& g) { return std::to_string(g.columnWidths.size()); }));
    return rows;
}

std::vector<P<SolidGeom>> solidRows() {
    std::vector<P<SolidGeom>> rows;
    rows.push_back(readOnly<SolidGeom>("kind", [](const SolidGeom& g) { return std::string(enumName(g.kind)); }));
    const auto component = [](Vec3& p, int axis) -> double& { return axis == 0 ? p.x : axis == 1 ? p.y : p.z; };
    const auto read = [](const Vec3& p, int axis) { return axis == 0 ? p.x : axis == 1 ? p.y : p.z; };
    for (int axis = 0; axis < 3; ++axis)
        rows.push_back({std::string(1, char('x' + axis)), [read, axis](const SolidGeom& g) { return number(read(g.origin, axis)); },
                        [component, axis](SolidGeom& g, std::string_view text) {
                            auto v = readNumber(text);
                            if (!v) return false;
                            component(g.origin, axis) = *v;
                            return true;
                        }});
    for (int axis = 0; axis < 3; ++axis)
        rows.push_back(positive<SolidGeom>(
            std::string("size") + char('X' + axis), [component, axis](SolidGeom& g) -> double& { return component(g.size, axis); },
            [read, axis](const SolidGeom& g) { return read(g.size, axis); }));
    rows.push_back(d("height", &SolidGeom::height));
    rows.push_back(angle("rotation", &SolidGeom::rotation));
    return rows;
}

EntityRows entityKindRows(const Entity& entity) {
    using K = Geometry::Kind;
    switch (entity.geometry.kind()) {
    case K::point: return pointRows();
    case K::line: return onEntityGeometry(lineRows());
    case K::circle: return onEntityGeometry(circleRows());
    case K::arc: return onEntityGeometry(arcRows());
    case K::ellipse: return onEntityGeometry(ellipseRows());
    case K::polyline: return onEntityGeometry(polylineRows());
    case K::spline: return onEntityGeometry(splineRows());
    case K::text: return onEntityGeometry(textRows());
    case K::dimension: return onEntityGeometry(dimensionRows());
    case K::hatch: return onEntityGeometry(hatchRows());
    case K::insert: return onEntityGeometry(insertRows());
    case K::leader: return onEntityGeometry(leaderRows());
    case K::image: return onEntityGeometry(imageRows());
    case K::table: return onEntityGeometry(tableRows());
    case K::solid: return onEntityGeometry(solidRows());
    }
    return {};
}

}  // namespace

std::vector<P<Entity>> entityProps(const Entity& entity) {
    EntityRows rows = commonEntityRows();
    if (entity.props.count("tagOf")) rows.push_back(labelModeRow());
    append(rows, entityKindRows(entity));
    return rows;
}

}  // namespace zorva::PropertyAccess
