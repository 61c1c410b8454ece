#include "engine/BIM/Shafts.h"

#include "engine/BIM/ElementOutlines.h"
#include "engine/Geometry/EntityLoops.h"
#include "engine/Geometry/GeometryOps.h"
#include "engine/Geometry/PointLists.h"
#include "engine/Math/TextValues.h"
#include "engine/Model/BIMElement.h"
#include "engine/Model/Document.h"
#include "engine/Model/Entity.h"

#include <algorithm>
#include <cmath>

namespace zorva::Shafts {

namespace {

template <class Props>
std::optional<std::int64_t> shaftIdProp(const Props& props, const char* key) {
    const auto it = props.find(key);
    if (it == props.end()) return std::nullopt;
    // Digits with an optional sign, nothing else.
    const std::string& t = it->second;
    std::size_t i = (!t.empty() && (t[0] == '+' || t[0] == '-')) ? 1 : 0;
    if (i == t.size()) return std::nullopt;
    for (std::size_t k = i; k < t.size(); ++k)
        if (t[k] < '0' || t[k] > '9') return std::nullopt;
    if (const auto v = TextValues::integer(t)) return static_cast<std::int64_t>(*v);
    return std::nullopt;
}

// The cleaned outline, counter-clockwise or as drawn; none when unusable.
std::optional<std::vector<Vec2>> shaftOutline(const Entity& e) {
    if (!isShaft(e)) return std::nullopt;
    const auto closed = EntityLoops::closedLoop(e.geometry);
    if (!closed) return std::nullopt;
    std::vector<Vec2> pts = RG::dedupe(EntityLoops::loopPoints(*closed), true, 1e-9);
    for (Vec2 p : pts)
        if (!std::isfinite(p.x) || !std::isfinite(p.y)) return std::nullopt;
    if (pts.size() < 3 || !(std::fabs(GeometryOps::signedArea(pts)) > 1e-9)) return std::nullopt;
    return pts;
}

}  // namespace

bool isShaft(const Entity& e) {
    const auto it = e.props.find("shaft");
    return it != e.props.end() && it->second == "1";
}

std::int64_t add(const std::vector<Vec2>& outline, std::optional<std::int64_t> base, std::optional<std::int64_t> top,
                 std::optional<std::int64_t> host, ZorvaDocument& doc) {
    if (!doc.layer("A-SHAFT")) {
        Layer layer;
        layer.name = "A-SHAFT";
        layer.color = RGBA(0.9, 0.5, 0.2, 1.0);
        layer.linetype = "Continuous";
        layer.lineweight = 0.35;
        layer.visible = true;
        layer.plot = true;
        layer.description = "Shafts and slab/roof openings";
        doc.layers.mut().push_back(layer);
    }
    PolylineGeom poly;
    for (Vec2 p : outline) poly.vertices.push_back({p, 0});
    poly.closed = true;
    const auto id = doc.add(Geometry(poly), std::string("A-SHAFT"), ColorRef::byLayer());
    auto& props = doc.entities.mut(*doc.entityIndex(id)).props;
    props["shaft"] = "1";
    if (base) props["shaftBase"] = std::to_string(*base);
    if (top) props["shaftTop"] = std::to_string(*top);
    if (host) props["shaftHost"] = std::to_string(*host);
    return id;
}

std::optional<std::vector<Vec2>> loop(const Entity& e) {
    auto pts = shaftOutline(e);
    if (pts && GeometryOps::signedArea(*pts) > 0) std::reverse(pts->begin(), pts->end());
    return pts;
}

std::vector<ShaftLoop> collect(const ZorvaDocument& doc) {
    std::vector<ShaftLoop> out;
    for (const Entity& e : doc.entities) {
        if (!isShaft(e)) continue;
        auto pts = loop(e);
        if (!pts) continue;
        const BBox2 box(*pts);
        out.push_back({std::move(*pts), shaftIdProp(e.props, "shaftHost"), shaftIdProp(e.props, "shaftBase"),
                       shaftIdProp(e.props, "shaftTop"), box});
    }
    return out;
}

std::vector<ShaftLoop> skylights(const ZorvaDocument& doc) {
    std::vector<ShaftLoop> out;
    for (const BIMElement& sky : doc.elements) {
        const auto* c = std::get_if<ComponentGeom>(&sky.geometry.value);
        if (!c) continue;
        const auto kind = sky.props.find("kind");
        if (kind == sky.props.end() || kind->second != "skylight") continue;
        if (const auto host = shaftIdProp(sky.props, "host")) {
            auto poly = ElementOutlines::componentPoly(*c);
            const BBox2 box(poly);
            out.push_back({std::move(poly), host, {}, {}, box});
        }
    }
    return out;
}

std::vector<std::vector<Vec2>> holes(const BIMElement& e, const ZorvaDocument& doc) {
    return holes(e, doc, collect(doc), skylights(doc));
}

std::vector<std::vector<Vec2>> holes(const BIMElement& e, const ZorvaDocument& doc, const std::vector<ShaftLoop>& shafts,
                                     const std::vector<ShaftLoop>& skys, const BBox2& near) {
    std::vector<std::vector<Vec2>> out;
    double h = 0;
    if (const auto level = doc.level(e.level)) h = level->elevation;
    for (const ShaftLoop& s : shafts) {
        if (!s.box.intersects(near)) continue;
        bool cuts = false;
        if (s.host) {
            cuts = *s.host == e.id;
        } else {
            const auto base = s.base ? doc.level(*s.base) : std::nullopt;
            const auto top = s.top ? doc.level(*s.top) : std::nullopt;
            const double lo = base ? base->elevation - 1e-6 : -kInfinity;
            cuts = top ? lo <= h && h <= top->elevation + 1e-6 : lo <= h;
        }
        if (cuts) out.push_back(s.loop);
    }
    for (const ShaftLoop& s : skys)
        if (s.host == e.id && s.box.intersects(near)) out.push_back(s.loop);
    return out;
}

std::vector<std::pair<Vec2, Vec2>> cross(const Entity& e) {
    auto pts = shaftOutline(e);
    if (!pts) return {};
    if (GeometryOps::signedArea(*pts) < 0) std::reverse(pts->begin(), pts->end());
    const BBox2 box(*pts);
    std::vector<std::pair<Vec2, Vec2>> out;
    for (const auto& [a, b] : {std::pair{box.min, box.max}, std::pair{Vec2{box.min.x, box.max.y}, Vec2{box.max.x, box.min.y}}})
        for (const auto& piece : RG::clipSegment(a, b, {*pts})) out.push_back(piece);
    return out;
}

}  // namespace zorva::Shafts
