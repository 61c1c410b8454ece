#include "engine/Drafting/AssocArray.h"

#include "engine/Geometry/CommandGeometry.h"
#include "engine/Drafting/DraftProps.h"
#include "engine/Geometry/GeometryOps.h"
#include "engine/Math/Json.h"
#include "engine/Math/JsonCoding.h"
#include "engine/Model/Document.h"

#include <boost/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <set>

namespace zorva {

std::int64_t ArrayParams::itemCount() const {
    if (kind != Kind::rect) return count;
    std::int64_t product = 0;
    if (__builtin_mul_overflow(rows, columns, &product))
        return (rows < 0) != (columns < 0) ? std::numeric_limits<std::int64_t>::min()
                                           : std::numeric_limits<std::int64_t>::max();
    return product;
}

boost::json::value toJson(const ArrayParams& v) {
    Json::ObjectWriter w;
    w.set("kind", v.kind)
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
    const Json::ObjectReader r(j);
    const ArrayParams defaults;
    r.required("kind", v.kind);
    r.orDefault("rows", v.rows, defaults.rows);
    r.orDefault("columns", v.columns, defaults.columns);
    r.orDefault("rowSpacing", v.rowSpacing, defaults.rowSpacing);
    r.orDefault("columnSpacing", v.columnSpacing, defaults.columnSpacing);
    r.orDefault("angle", v.angle, defaults.angle);
    r.orDefault("count", v.count, defaults.count);
    r.orDefault("center", v.center, defaults.center);
    r.orDefault("fill", v.fill, defaults.fill);
    r.orDefault("rotateItems", v.rotateItems, defaults.rotateItems);
    r.orDefault("base", v.base, defaults.base);
    r.optional("path", v.path);
    r.orDefault("align", v.align, defaults.align);
    r.optional("pathSignature", v.pathSignature);
}

namespace AssocArray {

namespace {

constexpr double kFullTurnTolerance = 1e-9;

std::optional<std::string> propOf(const Entity& entity, std::string_view key) {
    const auto it = entity.props.find(std::string(key));
    if (it == entity.props.end()) return std::nullopt;
    return it->second;
}

// The first point run of the path entity; empty when there is none usable.
std::vector<Vec2> pathRun(const Entity& path, const ZorvaDocument& doc) {
    auto runs = GeometryOps::tessellate(path.geometry, &doc, 0);
    if (runs.empty() || runs.front().size() < 2) return {};
    return std::move(runs.front());
}

std::vector<Transform2D> rectTransforms(const ArrayParams& p) {
    const std::int64_t rows = std::max<std::int64_t>(p.rows, 1);
    const std::int64_t columns = std::max<std::int64_t>(p.columns, 1);
    const double c = std::cos(p.angle);
    const double s = std::sin(p.angle);
    std::vector<Transform2D> out;
    out.reserve(std::size_t(rows * columns));
    for (std::int64_t r = 0; r < rows; ++r)
        for (std::int64_t k = 0; k < columns; ++k) {
            const double along = double(k) * p.columnSpacing;
            const double across = double(r) * p.rowSpacing;
            out.push_back(Transform2D::translation({along * c - across * s, along * s + across * c}));
        }
    return out;
}

std::vector<Transform2D> polarTransforms(const ArrayParams& p) {
    if (p.count < 2) return {Transform2D::identity};
    const std::int64_t n = p.count;
    const bool full = std::fabs(std::fabs(p.fill) - 2 * kPi) < kFullTurnTolerance;
    const double step = full ? p.fill / double(n) : p.fill / double(n - 1);
    std::vector<Transform2D> out;
    out.reserve(std::size_t(n));
    for (std::int64_t i = 0; i < n; ++i) {
        const Transform2D turn = Transform2D::rotation(double(i) * step, p.center);
        out.push_back(p.rotateItems ? turn : Transform2D::translation(turn.apply(p.base) - p.base));
    }
    return out;
}

// CommandHelpers::pointAt for distances that never decrease: it resumes
// where the last query stopped, so n items along a run of m points cost
// n + m steps instead of n·m. Same sums in the same order, same answers.
class RunCursor {
public:
    explicit RunCursor(const std::vector<Vec2>& run) : run_(run) {}

    CommandHelpers::RunPoint at(double distance) {
        for (; i_ < run_.size(); ++i_) {
            const Vec2 a = run_[i_ - 1], b = run_[i_];
            const double s = a.distance(b);
            if (s <= 0) continue;
            if (walked_ + s >= distance - 1e-9) {
                const double f = std::clamp((distance - walked_) / s, 0.0, 1.0);
                return {a + (b - a) * f, (b - a).normalized()};
            }
            walked_ += s;
        }
        return {run_.back(), (run_.back() - run_[run_.size() - 2]).normalized()};
    }

private:
    const std::vector<Vec2>& run_;  // at least two points
    std::size_t i_ = 1;
    double walked_ = 0;
};

std::vector<Transform2D> pathTransforms(const ArrayParams& p, const ZorvaDocument& doc) {
    const std::optional<Entity> path = p.path ? doc.entity(*p.path) : std::nullopt;
    const std::vector<Vec2> run = path ? pathRun(*path, doc) : std::vector<Vec2>{};
    if (run.empty()) return {Transform2D::identity};
    const double length = CommandHelpers::polylineLength(run);
    const bool closed = CommandHelpers::closedLoop(path->geometry).has_value();
    const std::int64_t n = std::max<std::int64_t>(p.count, 1);
    const Vec2 t0 = CommandHelpers::pointAt(run, 0).direction;
    const double a0 = std::atan2(t0.y, t0.x);
    RunCursor cursor(run);
    std::vector<Transform2D> out;
    out.reserve(std::size_t(n));
    for (std::int64_t i = 0; i < n; ++i) {
        double d = 0;
        if (p.count >= 2) d = double(i) * length / double(closed ? n : n - 1);
        const CommandHelpers::RunPoint at = cursor.at(d);
        if (p.align) {
            const double turn = std::atan2(at.direction.y, at.direction.x) - a0;
            out.push_back(Transform2D::translation(at.point) * Transform2D::rotation(turn, {0, 0}) *
                          Transform2D::translation(Vec2{0, 0} - p.base));
        } else {
            out.push_back(Transform2D::translation(at.point - p.base));
        }
    }
    return out;
}

// The signature of the path as it stands now, when the path exists.
void signPath(ArrayParams& p, const ZorvaDocument& doc) {
    if (p.kind != ArrayParams::Kind::path || !p.path) return;
    if (auto path = doc.entity(*p.path)) p.pathSignature = pathSignature(*path);
}

std::string kindText(ArrayParams::Kind kind) { return std::string(enumName(kind)); }

Block itemsBlock(std::string name, std::vector<Entity> items, ArrayParams::Kind kind) {
    Block block;
    block.name = std::move(name);
    block.entities = std::move(items);
    block.description = "Associative " + kindText(kind) + " array";
    return block;
}

std::string sourceText(const std::vector<Entity>& sources) {
    boost::json::array list;
    list.reserve(sources.size());
    for (const Entity& e : sources) list.push_back(toJson(e));
    return json(list);
}

}  // namespace

bool enabled(const ZorvaDocument& doc) { return doc.variable("ARRAYASSOCIATIVITY") != "0"; }

bool isArray(const Entity* entity) { return entity && entity->props.count(std::string(paramsProp)) > 0; }

std::optional<ArrayParams> params(const Entity& entity) {
    const auto text = propOf(entity, paramsProp);
    if (!text) return std::nullopt;
    try {
        ArrayParams p;
        fromJson(Json::parse(*text), p);
        return p;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

std::vector<Entity> source(const Entity& entity) {
    const auto text = propOf(entity, sourceProp);
    if (!text) return {};
    try {
        std::vector<Entity> sources;
        fromJson(Json::parse(*text), sources);
        return sources;
    } catch (const std::exception&) {
        return {};
    }
}

std::vector<Transform2D> transforms(const ArrayParams& params, const ZorvaDocument& doc) {
    // Counts past the limit come only from edited files; building them could
    // exhaust memory, so such an array shows its sources once.
    const std::int64_t rows = std::max<std::int64_t>(params.rows, 1);
    const std::int64_t columns = std::max<std::int64_t>(params.columns, 1);
    const bool tooMany = params.kind == ArrayParams::Kind::rect ? rows > kMostItems / columns
                                                                 : params.count > kMostItems;
    if (tooMany) return {Transform2D::identity};
    switch (params.kind) {
    case ArrayParams::Kind::rect: return rectTransforms(params);
    case ArrayParams::Kind::polar: return polarTransforms(params);
    case ArrayParams::Kind::path: return pathTransforms(params, doc);
    }
    return {Transform2D::identity};
}

std::vector<Entity> items(const std::vector<Entity>& sources, const ArrayParams& params, const ZorvaDocument& doc) {
    const std::vector<Transform2D> placements = transforms(params, doc);
    std::vector<Entity> out;
    out.reserve(placements.size() * sources.size());
    for (std::size_t i = 0; i < placements.size(); ++i) {
        const std::string index = std::to_string(i);
        for (const Entity& s : sources) {
            Entity item = s;
            item.geometry = GeometryOps::transform(s.geometry, placements[i]);
            DraftProps::transform(item.props, placements[i]);
            item.props[std::string(itemProp)] = index;
            out.push_back(std::move(item));
        }
    }
    return out;
}

std::optional<std::int64_t> create(const std::vector<std::int64_t>& ids, ArrayParams params, ZorvaDocument& doc) {
    std::vector<Entity> sources;
    std::set<std::int64_t> taken;
    for (std::int64_t id : ids)
        if (auto e = doc.entity(id); e && taken.insert(id).second) sources.push_back(std::move(*e));
    if (sources.empty()) return std::nullopt;
    signPath(params, doc);

    std::string name;
    for (std::int64_t n = 1;; ++n) {
        name = "ARRAY$" + std::to_string(n);
        if (!doc.blocks->count(name)) break;
    }
    Block block = itemsBlock(name, items(sources, params, doc), params.kind);
    doc.blocks.mut()[name] = std::move(block);
    doc.remove(taken);

    Entity array;
    array.layer = sources.front().layer;
    array.color = ColorRef::byLayer();
    array.geometry = InsertGeom{name, {0, 0}, {1, 1}, 0, {}};
    array.props[std::string(paramsProp)] = json(toJson(params));
    array.props[std::string(sourceProp)] = sourceText(sources);
    return doc.add(std::move(array));
}

bool update(std::int64_t id, ArrayParams params, ZorvaDocument& doc) {
    const auto index = doc.entityIndex(id);
    if (!index) return false;
    Entity array = doc.entities[*index];
    const InsertGeom* insert = array.geometry.as<InsertGeom>();
    if (!insert || !array.props.count(std::string(paramsProp))) return false;
    signPath(params, doc);

    std::vector<Entity> sources = source(array);
    const Transform2D toWorld = insert->transform();
    std::vector<Entity> built;
    if (params.kind == ArrayParams::Kind::path) {
        // Path items are placed in world coordinates, so the reference goes
        // back to the identity placement and the sources are kept in world.
        for (Entity& s : sources) s.geometry = GeometryOps::transform(s.geometry, toWorld);
        InsertGeom reset{insert->block, {0, 0}, {1, 1}, 0, insert->attributes};
        built = items(sources, params, doc);
        array.geometry = reset;
        array.props[std::string(sourceProp)] = sourceText(sources);
    } else {
        ArrayParams local = params;
        local.center = toWorld.inverted().apply(params.center);
        built = items(sources, local, doc);
    }
    const std::string name = array.geometry.as<InsertGeom>()->block;
    doc.blocks.mut()[name] = itemsBlock(name, std::move(built), params.kind);
    array.props[std::string(paramsProp)] = json(toJson(params));
    doc.entities.set(*doc.entityIndex(id), std::move(array));
    return true;
}

bool updateAll(ZorvaDocument& doc) {
    // Collected first: a rebuild changes the entity list being walked.
    std::vector<std::pair<std::int64_t, ArrayParams>> stale;
    for (const Entity& e : doc.entities) {
        if (!isArray(&e)) continue;
        const auto p = params(e);
        if (!p || p->kind != ArrayParams::Kind::path || !p->path) continue;
        const auto path = doc.entity(*p->path);
        if (!path) continue;
        if (p->pathSignature && *p->pathSignature == pathSignature(*path)) continue;
        stale.emplace_back(e.id, *p);
    }
    bool changed = false;
    for (auto& [id, p] : stale) changed |= update(id, p, doc);
    return changed;
}

std::string json(const boost::json::value& value) {
    try {
        return Json::write(value, {.sortKeys = true});
    } catch (const std::exception&) {
        return {};
    }
}

std::string pathSignature(const Entity& path) {
    Hasher h;
    hashAppend(h, Json::write(toJson(path.geometry), {.sortKeys = true}));
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(h.value()));
    return text;
}

}  // namespace AssocArray
}  // namespace zorva
