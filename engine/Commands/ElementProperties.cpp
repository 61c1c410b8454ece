// The property rows of building elements: the rows every element has, the
// mark, then the rows of the geometry kind (walls, slabs and spaces add rows
// of the element itself, mostly its props).

#include "engine/Drafting/PropertyAccess.h"
#include "engine/Geometry/CommandGeometry.h"
#include "engine/Geometry/GeometryOps.h"
#include "engine/Model/BIMElement.h"

#include <algorithm>
#include <cmath>

namespace zorva::PropertyAccess {

namespace {

using ElementRows = std::vector<P<BIMElement>>;

template <class G>
ElementRows onElementGeometry(const std::vector<P<G>>& rows) {
    return lift<G, BIMElement>(
        rows, [](const BIMElement& e) { return std::get_if<G>(&e.geometry.value); },
        [](BIMElement& e, G g) { e.geometry = BIMGeometry(std::move(g)); });
}

// Shoelace area of a plan outline; 0 below three points.
double outlineArea(const std::vector<Vec2>& boundary) {
    return boundary.size() < 3 ? 0 : std::fabs(GeometryOps::signedArea(boundary));
}

double closedLength(std::vector<Vec2> boundary) {
    if (boundary.empty()) return 0;
    boundary.push_back(boundary.front());
    return CommandHelpers::polylineLength(boundary);
}

// ---- the rows every element has ---------------------------------------------------

ElementRows commonElementRows(bool withName) {
    ElementRows rows;
    rows.push_back(readOnly<BIMElement>("id", [](const BIMElement& e) { return std::to_string(e.id); }));
    rows.push_back(readOnly<BIMElement>("type", [](const BIMElement& e) { return e.typeName(); }));
    if (withName) rows.push_back(s("name", &BIMElement::name));
    rows.push_back(s("layer", &BIMElement::layer));
    rows.push_back(optS("material", &BIMElement::material));
    rows.push_back(i("level", &BIMElement::level));
    rows.push_back(prop<BIMElement>("phaseCreated", "phaseCreated"));
    rows.push_back(prop<BIMElement>("phaseDemolished", "phaseDemolished"));
    rows.push_back(prop<BIMElement>("keynote", "keynote"));
    return rows;
}

// ---- walls --------------------------------------------------------------------------

// "1" attaches the top to what is above, "0" keeps it free; no key is automatic.
P<BIMElement> attachTopRow() {
    return {"attachTop",
            [](const BIMElement& e) {
                const std::string v = detail::propValue(e.props, "attachTop");
                return std::string(v == "1" ? "yes" : v == "0" ? "no" : "auto");
            },
            [](BIMElement& e, std::string_view text) {
                const std::string t = lowered(text);
                if (t == "auto" || t == "default" || t.empty()) {
                    e.props.erase("attachTop");
                    return true;
                }
                const auto flag = parseBool(t);
                if (!flag) return false;
                e.props["attachTop"] = *flag ? "1" : "0";
                return true;
            }};
}

ElementRows wallRows() {
    auto rows = v("start", &WallGeom::start);
    append(rows, v("end", &WallGeom::end));
    rows.push_back(d("thickness", &WallGeom::thickness, 1.0));
    rows.push_back(d("height", &WallGeom::height, 1.0));
    rows.push_back(d("baseOffset", &WallGeom::baseOffset));
    rows.push_back(e("justification", &WallGeom::justification));
    rows.push_back(d("bulge", &WallGeom::bulge));
    rows.push_back(optS("wallType", &WallGeom::wallType));
    rows.push_back(readOnly<WallGeom>("length", [](const WallGeom& g) { return number(g.start.distance(g.end)); }));
    rows.push_back(readOnly<WallGeom>("sweeps", [](const WallGeom& g) { return std::to_string(g.sweeps.size()); }));
    ElementRows out = onElementGeometry(rows);
    out.push_back(attachTopRow());
    out.push_back(prop<BIMElement>("joinStart", "joinStart"));
    out.push_back(prop<BIMElement>("joinEnd", "joinEnd"));
    return out;
}

// ---- slabs --------------------------------------------------------------------------

// One coordinate of the slope origin. Setting one coordinate of a slab
// without an origin takes the other from the first boundary point.
P<SlabGeom> slopeOriginRow(std::string name, bool y) {
    return {std::move(name),
            [y](const SlabGeom& g) {
                return g.slopeOrigin ? number(y ? g.slopeOrigin->y : g.slopeOrigin->x) : std::string();
            },
            [y](SlabGeom& g, std::string_view text) {
                if (text.empty() || lowered(text) == "none") {
                    g.slopeOrigin = std::nullopt;
                    return true;
                }
                auto v = readNumber(text);
                if (!v) return false;
                Vec2 origin = g.slopeOrigin ? *g.slopeOrigin : g.boundary.empty() ? Vec2{} : g.boundary.front();
                (y ? origin.y : origin.x) = *v;
                g.slopeOrigin = origin;
                return true;
            }};
}

// The slope as a percentage; written as a percentage or as rise:run.
P<SlabGeom> gradientRow() {
    return {"gradient",
            [](const SlabGeom& g) {
                if (std::fabs(g.slope) <= 1e-9) return std::string("0%");
                return number(std::tan(rad(g.slope)) * 100, 2) + "%";
            },
            [](SlabGeom& g, std::string_view text) {
                std::string t(text);
                std::erase(t, '%');
                t = trimmed(t);
                if (auto colon = t.find(':'); colon != std::string::npos) {
                    const auto rise = readNumber(t.substr(0, colon));
                    const double run = readNumber(t.substr(colon + 1)).value_or(0);
                    if (rise && run > 0) {
                        g.slope = deg(std::atan(*rise / run));
                        return true;
                    }
                }
                auto percent = readNumber(t);
                if (!percent) return false;
                g.slope = deg(std::atan(*percent / 100));
                return true;
            }};
}

P<BIMElement> slabKindRow() {
    return {"kind",
            [](const BIMElement& e) {
                auto it = e.props.find("kind");
                return it == e.props.end() ? std::string("floor") : it->second;
            },
            [](BIMElement& e, std::string_view text) {
                const std::string t = lowered(text);
                if (t == "floor" || t == "slab" || t.empty()) {
                    e.props.erase("kind");
                    return true;
                }
                if (t != "ramp" && t != "foundation" && t != "ceiling" && t != "landing") return false;
                e.props["kind"] = t;
                return true;
            }};
}

// Extent of the boundary along the slope direction.
double rampRun(const SlabGeom& g) {
    if (g.boundary.empty()) return 0;
    double lo = kInfinity, hi = -kInfinity;
    for (Vec2 p : g.boundary) {
        const double along = p.x * std::cos(g.slopeDirection) + p.y * std::sin(g.slopeDirection);
        lo = std::min(lo, along);
        hi = std::max(hi, along);
    }
    return hi - lo;
}

ElementRows slabRows(const BIMElement& element) {
    std::vector<P<SlabGeom>> rows;
    rows.push_back(d("slope", &SlabGeom::slope));
    rows.push_back(angle("slopeDirection", &SlabGeom::slopeDirection));
    rows.push_back(slopeOriginRow("slopeOriginX", false));
    rows.push_back(slopeOriginRow("slopeOriginY", true));
    rows.push_back(gradientRow());
    rows.push_back(d("thickness", &SlabGeom::thickness, 1.0));
    rows.push_back(d("topOffset", &SlabGeom::topOffset));
    rows.push_back(readOnly<SlabGeom>("area", [](const SlabGeom& g) { return number(outlineArea(g.boundary), 2); }));
    rows.push_back(readOnly<SlabGeom>("perimeter", [](const SlabGeom& g) { return number(closedLength(g.boundary), 2); }));
    rows.push_back(readOnly<SlabGeom>("holes", [](const SlabGeom& g) { return std::to_string(g.holes.size()); }));
    ElementRows out = onElementGeometry(rows);
    out.push_back(slabKindRow());
    out.push_back(readOnly<BIMElement>("host", [](const BIMElement& e) { return detail::propValue(e.props, "host"); }));
    const auto* slab = std::get_if<SlabGeom>(&element.geometry.value);
    if (slab && detail::propValue(element.props, "kind") == "ramp") {
        // Computed once from the slab as it is when the list is built.
        const double run = rampRun(*slab);
        const double rise = std::tan(rad(slab->slope)) * run;
        out.push_back(readOnly<BIMElement>("run", [run](const BIMElement&) { return number(run); }));
        out.push_back(readOnly<BIMElement>("rise", [rise](const BIMElement&) { return number(rise); }));
    }
    return out;
}

// ---- the other kinds ----------------------------------------------------------------

ElementRows columnRows() {
    auto rows = v("position", &ColumnGeom::position);
    rows.push_back(d("width", &ColumnGeom::width, 1.0));
    rows.push_back(d("depth", &ColumnGeom::depth, 1.0));
    rows.push_back(d("height", &ColumnGeom::height, 1.0));
    rows.push_back(angle("rotation", &ColumnGeom::rotation));
    rows.push_back(b("round", &ColumnGeom::round));
    rows.push_back(d("baseOffset", &ColumnGeom::baseOffset));
    return onElementGeometry(rows);
}

ElementRows beamRows() {
    auto rows = v("start", &BeamGeom::start);
    append(rows, v("end", &BeamGeom::end));
    rows.push_back(d("width", &BeamGeom::width, 1.0));
    rows.push_back(d("depth", &BeamGeom::depth, 1.0));
    rows.push_back(d("topOffset", &BeamGeom::topOffset));
    rows.push_back(readOnly<BeamGeom>("length", [](const BeamGeom& g) { return number(g.start.distance(g.end)); }));
    return onElementGeometry(rows);
}

ElementRows openingRows() {
    std::vector<P<OpeningGeom>> rows;
    rows.push_back(readOnly<OpeningGeom>("kind", [](const OpeningGeom& g) { return std::string(enumName(g.kind)); }));
    rows.push_back(readOnly<OpeningGeom>("hostWall", [](const OpeningGeom& g) { return std::to_string(g.hostWall); }));
    rows.push_back(d("offset", &OpeningGeom::offset));
    rows.push_back(d("width", &OpeningGeom::width, 1.0));
    rows.push_back(d("height", &OpeningGeom::height, 1.0));
    rows.push_back(d("sill", &OpeningGeom::sill));
    rows.push_back(b("flipHand", &OpeningGeom::flipHand));
    rows.push_back(b("flipFacing", &OpeningGeom::flipFacing));
    rows.push_back(e("doorStyle", &OpeningGeom::doorStyle));
    rows.push_back(e("windowStyle", &OpeningGeom::windowStyle));
    rows.push_back(d("frameWidth", &OpeningGeom::frameWidth, 0.0));
    rows.push_back(d("depth", &OpeningGeom::depth, 0.0));
    rows.push_back(optS("typeName", &OpeningGeom::typeName));
    rows.push_back(optS("mark", &OpeningGeom::mark));
    rows.push_back(readOnly<OpeningGeom>("isNiche", [](const OpeningGeom& g) { return std::string(g.isNiche() ? "true" : "false"); }));
    return onElementGeometry(rows);
}

ElementRows roofRows() {
    std::vector<P<RoofGeom>> rows;
    rows.push_back(e("kind", &RoofGeom::kind));
    rows.push_back(d("pitch", &RoofGeom::pitch));
    rows.push_back(d("thickness", &RoofGeom::thickness, 1.0));
    rows.push_back(d("overhang", &RoofGeom::overhang));
    rows.push_back(d("baseOffset", &RoofGeom::baseOffset));
    rows.push_back(i("eaveEdge", &RoofGeom::eaveEdge, 0));
    rows.push_back(readOnly<RoofGeom>("area", [](const RoofGeom& g) { return number(outlineArea(g.boundary), 2); }));
    return onElementGeometry(rows);
}

ElementRows stairRows() {
    auto rows = v("start", &StairGeom::start);
    rows.push_back(angle("direction", &StairGeom::direction));
    rows.push_back(d("width", &StairGeom::width, 1.0));
    rows.push_back(d("totalRise", &StairGeom::totalRise, 1.0));
    rows.push_back(i("riserCount", &StairGeom::riserCount, 1));
    rows.push_back(d("treadDepth", &StairGeom::treadDepth, 1.0));
    rows.push_back(e("kind", &StairGeom::kind));
    rows.push_back(readOnly<StairGeom>("riserHeight", [](const StairGeom& g) { return number(g.riserHeight(), 1); }));
    rows.push_back(readOnly<StairGeom>("runLength", [](const StairGeom& g) { return number(g.runLength()); }));
    return onElementGeometry(rows);
}

ElementRows railingRows() {
    std::vector<P<RailingGeom>> rows;
    rows.push_back(d("height", &RailingGeom::height, 1.0));
    rows.push_back(d("baseOffset", &RailingGeom::baseOffset));
    rows.push_back(readOnly<RailingGeom>("length", [](const RailingGeom& g) { return number(CommandHelpers::polylineLength(g.path)); }));
    return onElementGeometry(rows);
}

// A space's name is its room name; writing it renames the element too.
P<BIMElement> spaceNameRow() {
    return {"name",
            [](const BIMElement& e) {
                const auto* space = std::get_if<SpaceGeom>(&e.geometry.value);
                return space ? space->name : e.name;
            },
            [](BIMElement& e, std::string_view text) {
                if (auto* space = std::get_if<SpaceGeom>(&e.geometry.value)) space->name = std::string(text);
                e.name = std::string(text);
                return true;
            }};
}

ElementRows spaceRows() {
    ElementRows out;
    out.push_back(spaceNameRow());
    out.push_back(propNum<BIMElement>("tagX", "tagX"));
    out.push_back(propNum<BIMElement>("tagY", "tagY"));
    out.push_back(prop<BIMElement>("areaScheme", "areaScheme"));
    std::vector<P<SpaceGeom>> rows;
    rows.push_back(s("number", &SpaceGeom::number));
    rows.push_back(d("height", &SpaceGeom::height, 1.0));
    rows.push_back(readOnly<SpaceGeom>("area", [](const SpaceGeom& g) { return number(outlineArea(g.boundary), 2); }));
    rows.push_back(readOnly<SpaceGeom>("perimeter", [](const SpaceGeom& g) { return number(closedLength(g.boundary), 2); }));
    append(out, onElementGeometry(rows));
    return out;
}

ElementRows curtainWallRows() {
    auto rows = v("start", &CurtainWallGeom::start);
    append(rows, v("end", &CurtainWallGeom::end));
    rows.push_back(d("height", &CurtainWallGeom::height, 1.0));
    rows.push_back(d("baseOffset", &CurtainWallGeom::baseOffset));
    rows.push_back(d("gridU", &CurtainWallGeom::gridU, 1.0));
    rows.push_back(d("gridV", &CurtainWallGeom::gridV, 1.0));
    rows.push_back(d("mullionSize", &CurtainWallGeom::mullionSize, 1.0));
    return onElementGeometry(rows);
}

// One size of a component; sizes are above zero (NaN refused).
P<ComponentGeom> sizeRow(std::string name, int axis) {
    const auto component = [axis](Vec3& v) -> double& { return axis == 0 ? v.x : axis == 1 ? v.y : v.z; };
    return {std::move(name),
            [axis](const ComponentGeom& g) { return number(axis == 0 ? g.size.x : axis == 1 ? g.size.y : g.size.z); },
            [component](ComponentGeom& g, std::string_view text) {
                auto value = readNumber(text);
                if (!value || !(*value > 0)) return false;
                component(g.size) = *value;
                return true;
            }};
}

ElementRows componentRows() {
    std::vector<P<ComponentGeom>> rows;
    rows.push_back(s("category", &ComponentGeom::category));
    append(rows, v("position", &ComponentGeom::position));
    rows.push_back(angle("rotation", &ComponentGeom::rotation));
    rows.push_back(sizeRow("width", 0));
    rows.push_back(sizeRow("depth", 1));
    rows.push_back(sizeRow("height", 2));
    rows.push_back(d("baseOffset", &ComponentGeom::baseOffset));
    rows.push_back(optS("block", &ComponentGeom::block));
    return onElementGeometry(rows);
}

ElementRows gridLineRows() {
    std::vector<P<GridLineGeom>> rows;
    rows.push_back(s("label", &GridLineGeom::label));
    append(rows, v("start", &GridLineGeom::start));
    append(rows, v("end", &GridLineGeom::end));
    return onElementGeometry(rows);
}

ElementRows elementKindRows(const BIMElement& element) {
    using C = BIMGeometry::Case;
    switch (element.geometry.kind()) {
    case C::wall: return wallRows();
    case C::slab: return slabRows(element);
    case C::column: return columnRows();
    case C::beam: return beamRows();
    case C::opening: return openingRows();
    case C::roof: return roofRows();
    case C::stair: return stairRows();
    case C::railing: return railingRows();
    case C::space: return spaceRows();
    case C::curtainWall: return curtainWallRows();
    case C::component: return componentRows();
    case C::gridLine: return gridLineRows();
    }
    return {};
}

}  // namespace

std::vector<P<BIMElement>> elementProps(const BIMElement& element) {
    const auto kind = element.geometry.kind();
    // A space takes its name from the room (listed with the space's rows);
    // an opening's mark is a field of its geometry.
    ElementRows rows = commonElementRows(kind != BIMGeometry::Case::space);
    if (kind != BIMGeometry::Case::opening) rows.push_back(prop<BIMElement>("mark", "mark"));
    append(rows, elementKindRows(element));
    return rows;
}

}  // namespace zorva::PropertyAccess
