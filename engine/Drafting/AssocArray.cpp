#include "engine/Drafting/AssocArray.h"

#include "engine/Commands/CommandGeometry.h"
#include "engine/Drafting/DraftProps.h"
#include "engine/Geometry/GeometryOps.h"
#include "engine/Math/Fnv1a.h"
#include "engine/Math/Json.h"
#include "engine/Math/JsonCoding.h"
#include "engine/Model/Document.h"

#include <boost/json.hpp>

#include <cmath>
#include <numbers>
#include <set>

namespace zorva {

namespace {

std::string_view kindText(ArrayParams::Kind k) {
    switch (k) {
    case ArrayParams::Kind::rect: return "rect";
    case ArrayParams::Kind::polar: return "polar";
    case ArrayParams::Kind::path: return "path";
    }
    return "rect";
}

}  // namespace

std::int64_t ArrayParams::itemCount() const {
    if (kind != Kind::rect) return count;
    std::int64_t product = 0;
    if (__builtin_mul_overflow(rows, columns, &product)) return rows > 0 == columns > 0 ? INT64_MAX : INT64_MIN;
    return product;
}

boost::json::value toJson(const ArrayParams& v) {
    Json::ObjectWriter w;
    w.set("kind", std::string(kindText(v.kind)))
        .set("rows", v.rows)
        .set("columns", v.columns)
        .set("rowSpacing", v.rowSpacing)
        .set("columnSpacing", v.columnSpacing)
        .set("angle", v.angle)
        .set("count", v.count)
        .set("center", v.center)
        .set("fill", v.fill)
        .set("rotateItems", v.rotateItems)
        .set("base", v.base)
        .setOptional("path", v.path)
        .set("align", v.align)
        .setOptional("pathSignature", v.pathSignature);
    return w.take();
}

void fromJson(const boost::json::value& j, ArrayParams& v) {
    Json::ObjectReader r(j);
    const auto kind = r.required<std::string>("kind");
    if (kind == "rect") v.kind = ArrayParams::Kind::rect;
    else if (kind == "polar") v.kind = ArrayParams::Kind::polar;
    else if (kind == "path") v.kind = ArrayParams::Kind::path;
    else throw JsonError(JsonError::Kind::dataCorrupted, "unknown array kind " + kind, "kind");
    const ArrayParams d(v.kind);
    r.orDefault("rows", v.rows, d.rows);
    r.orDefault("columns", v.columns, d.columns);
    r.orDefault("rowSpacing", v.rowSpacing, d.rowSpacing);
    r.orDefault("columnSpacing", v.columnSpacing, d.columnSpacing);
    r.orDefault("angle", v.angle, d.angle);
    r.orDefault("count", v.count, d.count);
    r.orDefault("center", v.center, d.center);
    r.orDefault("fill", v.fill, d.fill);
    r.orDefault("rotateItems", v.rotateItems, d.rotateItems);
    r.orDefault("base", v.base, d.base);
    r.optional("path", v.path);
    r.orDefault("align", v.align, d.align);
    r.optional("pathSignature", v.pathSignature);
}

namespace AssocArray {

namespace {

std::optional<std::string> arrayProp(const Entity& e, std::string_view key) {
    const auto it = e.props.find(std::string(key));
    if (it == e.props.end()) return std::nullopt;
    return it->second;
}

std::optional<std::string> pathSignatureOf(const ArrayParams& p, const ZorvaDocument& doc) {
    if (p.kind != ArrayParams::Kind::path || !p.path) return std::nullopt;
    const auto index = doc.entityIndex(*p.path);
    if (!index) return std::nullopt;
    const std::string text = json(toJson(doc.entities[*index].geometry));
    // Base 36, upper-case digits.
    std::uint64_t hash = fnv1a64(text);
    std::string out;
    do {
        const int digit = static_cast<int>(hash % 36);
        out.insert(out.begin(), static_cast<char>(digit < 10 ? '0' + digit : 'A' + digit - 10));
        hash /= 36;
    } while (hash > 0);
    return out;
}

void signPath(ArrayParams& p, const ZorvaDocument& doc) {
    if (auto sig = pathSignatureOf(p, doc)) p.pathSignature = std::move(sig);
}

std::string description(ArrayParams::Kind k) { return "Associative " + std::string(kindText(k)) + " array"; }

std::string sourcesText(const std::vector<Entity>& sources) {
    boost::json::array list;
    for (const Entity& e : sources) list.push_back(toJson(e));
    return json(list);
}

}  // namespace

std::string json(const boost::json::value& value) {
    try {
        return Json::write(value, {.sortKeys = true});
    } catch (...) {
        return {};
    }
}

bool enabled(const ZorvaDocument& doc) { return doc.variable("ARRAYASSOCIATIVITY") != "0"; }

bool isArray(const Entity* entity) { return entity && entity->props.count(std::string(paramsProp)); }

std::optional<ArrayParams> params(const Entity& entity) {
    const auto text = arrayProp(entity, paramsProp);
    if (!text) return std::nullopt;
    try {
        ArrayParams p;
        fromJson(Json::parse(*text), p);
        return p;
    } catch (...) {
        return std::nullopt;
    }
}

std::vector<Entity> source(const Entity& entity) {
    const auto text = arrayProp(entity, sourceProp);
    if (!text) return {};
    try {
        std::vector<Entity> out;
        zorva::fromJson(Json::parse(*text), out);
        return out;
    } catch (...) {
        return {};
    }
}

std::vector<Transform2D> transforms(const ArrayParams& p, const ZorvaDocument& doc) {
    const std::vector<Transform2D> one{Transform2D::identity};
    switch (p.kind) {
    case ArrayParams::Kind::rect: {
        const std::int64_t rows = std::max<std::int64_t>(p.rows, 1);
        const std::int64_t columns = std::max<std::int64_t>(p.columns, 1);
        if (rows > mostItems || columns > mostItems || rows * columns > mostItems) return one;
        const double ca = std::cos(p.angle), sa = std::sin(p.angle);
        std::vector<Transform2D> out;
        out.reserve(static_cast<std::size_t>(rows * columns));
        for (std::int64_t r = 0; r < rows; ++r)
            for (std::int64_t c = 0; c < columns; ++c) {
                const double along = static_cast<double>(c) * p.columnSpacing;
                const double across = static_cast<double>(r) * p.rowSpacing;
                out.push_back(Transform2D::translation({along * ca - across * sa, along * sa + across * ca}));
            }
        return out;
    }
    case ArrayParams::Kind::polar: {
        if (p.count < 2 || p.count > mostItems) return one;
        const double n = static_cast<double>(p.count);
        const bool fullCircle = std::fabs(std::fabs(p.fill) - 2 * std::numbers::pi) < 1e-9;
        const double step = fullCircle ? p.fill / n : p.fill / (n - 1);
        std::vector<Transform2D> out;
        for (std::int64_t i = 0; i < p.count; ++i) {
            const Transform2D turn = Transform2D::rotation(static_cast<double>(i) * step, p.center);
            out.push_back(p.rotateItems ? turn : Transform2D::translation(turn.apply(p.base) - p.base));
        }
        return out;
    }
    case ArrayParams::Kind::path: {
        if (!p.path || p.count > mostItems) return one;
        const auto index = doc.entityIndex(*p.path);
        if (!index) return one;
        const Geometry& path = doc.entities[*index].geometry;
        const auto runs = GeometryOps::tessellate(path, &doc, 0);
        if (runs.empty() || runs.front().size() < 2) return one;
        const std::vector<Vec2>& run = runs.front();
        const double length = CommandHelpers::polylineLength(run);
        const bool closed = CommandHelpers::closedLoop(path).has_value();
        const std::int64_t n = std::max<std::int64_t>(p.count, 1);
        const Vec2 t0 = CommandHelpers::pointAt(run, 0).direction;
        std::vector<Transform2D> out;
        for (std::int64_t i = 0; i < n; ++i) {
            double d = 0;
            if (p.count >= 2) d = static_cast<double>(i) * length / static_cast<double>(closed ? n : n - 1);
            const auto at = CommandHelpers::pointAt(run, d);
            if (p.align) {
                const double turn = std::atan2(at.direction.y, at.direction.x) - std::atan2(t0.y, t0.x);
                // p -> P + R(turn)(p - base)
                out.push_back(Transform2D::translation(at.point) * Transform2D::rotation(turn, {0, 0}) *
                              Transform2D::translation(Vec2{0, 0} - p.base));
            } else {
                out.push_back(Transform2D::translation(at.point - p.base));
            }
        }
        return out;
    }
    }
    return one;
}

std::vector<Entity> items(const std::vector<Entity>& sources, const ArrayParams& p, const ZorvaDocument& doc) {
    std::vector<Entity> out;
    const auto placements = transforms(p, doc);
    for (std::size_t i = 0; i < placements.size(); ++i)
        for (const Entity& s : sources) {
            Entity copy = s;
            copy.geometry = GeometryOps::transform(s.geometry, placements[i]);
            DraftProps::transform(copy.props, placements[i]);
            copy.props[std::string(itemProp)] = std::to_string(i);
            out.push_back(std::move(copy));
        }
    return out;
}

std::optional<std::int64_t> create(const std::vector<std::int64_t>& ids, ArrayParams p, ZorvaDocument& doc) {
    std::vector<Entity> sources;
    std::set<std::int64_t> seen;
    for (std::int64_t id : ids) {
        const auto index = doc.entityIndex(id);
        if (!index) continue;
        sources.push_back(doc.entities[*index]);
        seen.insert(id);
    }
    if (sources.empty()) return std::nullopt;
    signPath(p, doc);
    // Encode before anything is removed: a source that cannot be stored must
    // not be lost.
    const std::string paramsText = json(toJson(p));
    const std::string sourceText = sourcesText(sources);
    if (paramsText.empty() || sourceText.empty()) return std::nullopt;

    std::string name;
    for (std::int64_t n = 1;; ++n) {
        name = "ARRAY$" + std::to_string(n);
        if (!doc.blocks->count(name)) break;
    }
    Block block;
    block.name = name;
    block.entities = items(sources, p, doc);
    block.description = description(p.kind);
    doc.blocks.mut()[name] = std::move(block);
    doc.remove(seen);

    Entity array;
    array.layer = sources.front().layer;
    array.color = ColorRef::byLayer();
    InsertGeom insert;
    insert.block = name;
    array.geometry = Geometry(insert);
    array.props[std::string(paramsProp)] = paramsText;
    array.props[std::string(sourceProp)] = sourceText;
    return doc.add(array);
}

bool update(std::int64_t id, ArrayParams p, ZorvaDocument& doc) {
    const auto index = doc.entityIndex(id);
    if (!index) return false;
    const Entity& entity = doc.entities[*index];
    const auto* insert = entity.geometry.as<InsertGeom>();
    if (!insert || !isArray(&entity)) return false;
    signPath(p, doc);
    std::vector<Entity> sources = source(entity);
    const Transform2D toWorld = insert->transform();
    const std::string blockName = insert->block;
    Block block;
    block.name = blockName;
    block.description = description(p.kind);
    if (p.kind == ArrayParams::Kind::path) {
        for (Entity& s : sources) s.geometry = GeometryOps::transform(s.geometry, toWorld);
        const std::string sourceText = sourcesText(sources);
        if (sourceText.empty()) return false;
        block.entities = items(sources, p, doc);
        Entity& edited = doc.entities.mut(*index);
        InsertGeom placed = *edited.geometry.as<InsertGeom>();
        placed.position = {0, 0};
        placed.scale = {1, 1};
        placed.rotation = 0;
        edited.geometry = Geometry(placed);
        edited.props[std::string(sourceProp)] = sourceText;
    } else {
        ArrayParams local = p;
        local.center = toWorld.inverted().apply(p.center);
        block.entities = items(sources, local, doc);
    }
    doc.blocks.mut()[blockName] = std::move(block);
    doc.entities.mut(*index).props[std::string(paramsProp)] = json(toJson(p));
    return true;
}

bool updateAll(ZorvaDocument& doc) {
    bool changed = false;
    for (std::size_t i = 0; i < doc.entities.size(); ++i) {
        const Entity& e = doc.entities[i];
        if (!isArray(&e)) continue;
        const auto p = params(e);
        if (!p || p->kind != ArrayParams::Kind::path || !p->path || !doc.entityIndex(*p->path)) continue;
        const auto sig = pathSignatureOf(*p, doc);
        if (p->pathSignature && p->pathSignature == sig) continue;
        changed |= update(e.id, *p, doc);
    }
    return changed;
}

}  // namespace AssocArray
}  // namespace zorva
