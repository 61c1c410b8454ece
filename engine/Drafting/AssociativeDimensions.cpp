// Associative dimensions and leaders: key points of objects, the references
// stored in props, and the updaters that move dimensions and leaders after
// their objects.

#include "engine/Drafting/AssociativeDimensions.h"

#include "engine/Geometry/CurveMath.h"
#include "engine/Geometry/GeometryOps.h"
#include "engine/Geometry/Modify.h"
#include "engine/Math/Format.h"
#include "engine/Math/TextValues.h"
#include "engine/Model/Document.h"
#include "engine/Model/Entity.h"
#include "engine/Render/DimensionMeasure.h"

#include <cmath>

namespace zorva {

namespace {

// The one curve path of a geometry, or none.
std::optional<CurvePath> singleAssocPath(const Geometry& g, const ZorvaDocument* doc) {
    if (auto path = CurvePath::make(g)) return path;
    auto all = CurvePath::all(g, doc, 0);
    if (all.size() == 1) return std::move(all.front());
    return std::nullopt;
}

std::optional<double> assocNumber(std::string_view text) {
    if (text.empty()) return std::nullopt;
    return TextValues::number(text);
}

std::optional<std::int64_t> assocInteger(std::string_view text) {
    if (text.empty()) return std::nullopt;
    for (std::size_t i = 0; i < text.size(); ++i)
        if (!((text[i] >= '0' && text[i] <= '9') || (i == 0 && (text[i] == '-' || text[i] == '+')))) return std::nullopt;
    const auto n = TextValues::integer(text);
    if (!n) return std::nullopt;
    return std::int64_t(*n);
}

const Entity* assocEntity(std::int64_t id, const ZorvaDocument& doc) {
    const auto index = doc.entityIndex(id);
    return index ? &doc.entities[*index] : nullptr;
}

std::optional<std::pair<Vec2, double>> circleOf(const Geometry& g) {
    if (const auto* c = g.as<CircleGeom>()) return std::pair{c->center, c->radius};
    if (const auto* a = g.as<ArcGeom>()) return std::pair{a->center, a->radius};
    return std::nullopt;
}

std::string fractionText(const CurvePath& path, Vec2 near) {
    const double total = path.length();
    const double t = path.lengthAt(path.closest(near).s) / total;
    return "f" + fmt(t, 12);
}

}  // namespace

namespace DimAssociation {

std::vector<std::pair<std::string, Vec2>> keyPoints(const Geometry& g) {
    std::vector<std::pair<std::string, Vec2>> out;
    using K = Geometry::Kind;
    switch (g.kind()) {
    case K::point: out.emplace_back("0", *g.as<Vec2>()); break;
    case K::line: {
        const auto& l = *g.as<LineGeom>();
        out = {{"0", l.a}, {"1", l.b}, {"2", (l.a + l.b) / 2}};
        break;
    }
    case K::circle: {
        const auto& c = *g.as<CircleGeom>();
        out.emplace_back("0", c.center);
        for (int i = 0; i < 4; ++i) {
            const double theta = i * kPi / 2;
            out.emplace_back(std::to_string(i + 1), c.center + c.radius * Vec2{std::cos(theta), std::sin(theta)});
        }
        break;
    }
    case K::arc: {
        const auto& a = *g.as<ArcGeom>();
        double sweep = std::fmod(a.end - a.start, 2 * kPi);
        if (sweep < 0) sweep += 2 * kPi;
        const double mid = sweep < 1e-9 ? a.start + kPi : a.start + sweep / 2;
        out = {{"0", a.center + a.radius * Vec2{std::cos(a.start), std::sin(a.start)}},
               {"1", a.center + a.radius * Vec2{std::cos(a.end), std::sin(a.end)}},
               {"2", a.center},
               {"3", a.center + a.radius * Vec2{std::cos(mid), std::sin(mid)}}};
        break;
    }
    case K::ellipse: out.emplace_back("0", g.as<EllipseGeom>()->center); break;
    case K::polyline: {
        const auto& p = *g.as<PolylineGeom>();
        for (std::size_t i = 0; i < p.vertices.size(); ++i) out.emplace_back(std::to_string(i), p.vertices[i].p);
        break;
    }
    case K::text: out.emplace_back("0", g.as<TextGeom>()->position); break;
    case K::insert: out.emplace_back("0", g.as<InsertGeom>()->position); break;
    default: break;
    }
    return out;
}

std::optional<Vec2> point(const Geometry& g, std::string_view key) {
    if (key.starts_with("f"))
        if (const auto t = assocNumber(key.substr(1))) return Modify::point(g, *t, nullptr);
    if (key.starts_with("r"))
        if (const auto a = assocNumber(key.substr(1))) {
            if (const auto c = circleOf(g)) return c->first + c->second * Vec2{std::cos(*a), std::sin(*a)};
            return std::nullopt;
        }
    for (const auto& [k, p] : keyPoints(g))
        if (k == key) return p;
    return std::nullopt;
}

std::optional<std::string> fractionKey(const Geometry& g, Vec2 near) {
    const auto path = singleAssocPath(g, nullptr);
    if (!path || !(path->length() > 1e-12)) return std::nullopt;
    return fractionText(*path, near);
}

RefMap parse(const std::optional<std::string>& text) {
    RefMap out;
    if (!text) return out;
    std::string_view rest = *text;
    while (!rest.empty()) {
        const auto cut = rest.find(';');
        const std::string_view entry = rest.substr(0, cut);
        rest = cut == std::string_view::npos ? std::string_view{} : rest.substr(cut + 1);
        const auto eq = entry.find('=');
        if (eq == std::string_view::npos || entry.find('=', eq + 1) != std::string_view::npos) continue;
        const std::string_view ref = entry.substr(eq + 1);
        const auto colon = ref.find(':');
        if (colon == std::string_view::npos || ref.find(':', colon + 1) != std::string_view::npos) continue;
        const auto slot = assocInteger(entry.substr(0, eq));
        const auto id = assocInteger(ref.substr(0, colon));
        const std::string_view key = ref.substr(colon + 1);
        if (!slot || !id || key.empty()) continue;
        out[*slot] = {*id, std::string(key)};
    }
    return out;
}

std::optional<std::string> text(const RefMap& refs) {
    if (refs.empty()) return std::nullopt;
    std::string out;
    for (const auto& [slot, ref] : refs) {
        if (!out.empty()) out += ';';
        out += std::to_string(slot) + "=" + std::to_string(ref.first) + ":" + ref.second;
    }
    return out;
}

std::optional<Vec2> resolve(const Ref& ref, const ZorvaDocument& doc) {
    const Entity* e = assocEntity(ref.first, doc);
    if (!e) return std::nullopt;
    const std::string& key = ref.second;
    if (key.starts_with("i"))
        if (const auto other = assocInteger(key.substr(1)))
            if (const auto* l1 = e->geometry.as<LineGeom>())
                if (const Entity* o = assocEntity(*other, doc))
                    if (const auto* l2 = o->geometry.as<LineGeom>()) {
                        const Vec2 d1 = l1->b - l1->a, d2 = l2->b - l2->a;
                        const double den = d1.x * d2.y - d1.y * d2.x;
                        if (std::fabs(den) < 1e-12) return std::nullopt;
                        const Vec2 ca = l2->a - l1->a;
                        return l1->a + d1 * ((ca.x * d2.y - ca.y * d2.x) / den);
                    }
    if (key == "c") {
        if (const auto c = circleOf(e->geometry)) return c->first;
        return std::nullopt;
    }
    return point(e->geometry, key);
}

std::optional<Ref> findRef(Vec2 p, const ZorvaDocument& doc, double tol, const std::set<std::int64_t>& exclude) {
    std::optional<Ref> best;
    double bestDistance = 0;
    for (const Entity& e : doc.entities) {
        if (exclude.count(e.id) || e.geometry.kind() == Geometry::Kind::dimension) continue;
        for (const auto& [key, q] : keyPoints(e.geometry)) {
            const double d = (q - p).length();
            if (!(d <= tol)) continue;
            if (!best || d < bestDistance) {
                best = Ref{e.id, key};
                bestDistance = d;
            }
        }
    }
    return best;
}

std::optional<std::int64_t> circleAt(Vec2 p, const ZorvaDocument& doc, double tol) {
    for (const Entity& e : doc.entities)
        if (const auto c = circleOf(e.geometry); c && std::fabs(c->first.x - p.x) <= tol && std::fabs(c->first.y - p.y) <= tol)
            return e.id;
    return std::nullopt;
}

std::int64_t associate(Entity& entity, const ZorvaDocument& doc, double tol) {
    const auto* dim = entity.geometry.as<DimensionGeom>();
    if (!dim) return 0;
    const std::vector<Vec2> p = DimensionRenderer::definitionPoints(*dim);
    RefMap refs;
    auto nearest = [&](std::size_t count) {
        for (std::size_t slot = 0; slot < std::min(count, p.size()); ++slot)
            if (auto ref = findRef(p[slot], doc, tol, {})) refs[std::int64_t(slot)] = std::move(*ref);
    };
    switch (dim->kind) {
    case DimKind::linear:
    case DimKind::aligned: nearest(2); break;
    case DimKind::angular: nearest(3); break;
    case DimKind::ordinate: nearest(1); break;
    case DimKind::radius:
    case DimKind::diameter:
        if (p.size() >= 2)
            if (const auto id = circleAt(p[0], doc, tol)) {
                refs[0] = {*id, "c"};
                refs[1] = {*id, "r" + fmt(std::atan2(p[1].y - p[0].y, p[1].x - p[0].x), 12)};
            }
        break;
    case DimKind::arcLength:
        if (p.size() >= 3)
            if (const auto id = circleAt(p[0], doc, tol))
                if (const Entity* hit = assocEntity(*id, doc); hit && hit->geometry.as<ArcGeom>()) {
                    refs[0] = {*id, "2"};
                    refs[1] = {*id, "0"};
                    refs[2] = {*id, "1"};
                }
        break;
    }
    if (auto t = text(refs)) entity.props[std::string(prop)] = std::move(*t);
    else entity.props.erase(std::string(prop));
    return std::int64_t(refs.size());
}

std::optional<std::pair<Geometry, std::optional<std::string>>> recompute(const Entity& entity, const ZorvaDocument& doc) {
    const auto* dim = entity.geometry.as<DimensionGeom>();
    if (!dim) return std::nullopt;
    const auto stored = entity.props.find(std::string(prop));
    const std::optional<std::string> storedText =
        stored == entity.props.end() ? std::nullopt : std::optional<std::string>(stored->second);
    const RefMap parsed = parse(storedText);
    if (parsed.empty()) return std::nullopt;
    DimensionGeom moved = *dim;
    auto& points = moved.points;
    RefMap working = parsed;
    Vec2 sum;
    int count = 0;
    for (const auto& [slot, ref] : parsed) {
        if (slot < 0 || slot >= std::int64_t(points.size())) continue;
        if (const auto q = resolve(ref, doc)) {
            sum = sum + (*q - points[std::size_t(slot)]);
            ++count;
            points[std::size_t(slot)] = *q;
        } else {
            working.erase(slot);
        }
    }
    const Vec2 m = count ? sum / double(count) : Vec2{};
    if (m.x * m.x + m.y * m.y > 0) {
        const std::size_t n = std::size_t(DimensionRenderer::definitionCount(dim->kind));
        for (std::size_t i = 0; i < std::min(n, points.size()); ++i)
            if (!parsed.count(std::int64_t(i))) points[i] = points[i] + m;
        for (std::size_t k = n; k + 1 < points.size(); k += 2)
            if (points[k].x == points[k + 1].x && points[k].y == points[k + 1].y) {
                points[k] = points[k] + m;
                points[k + 1] = points[k + 1] + m;
            }
    }
    std::optional<std::string> newText = text(working);
    if (moved == *dim && newText == storedText) return std::nullopt;
    return std::pair{Geometry(moved), std::move(newText)};
}

bool updateAll(ZorvaDocument& doc) {
    bool changed = false;
    for (std::size_t i = 0; i < doc.entities.size(); ++i) {
        if (!doc.entities[i].props.count(std::string(prop))) continue;
        auto result = recompute(doc.entities[i], doc);
        if (!result) continue;
        Entity e = doc.entities[i];
        e.geometry = std::move(result->first);
        if (result->second) e.props[std::string(prop)] = *result->second;
        else e.props.erase(std::string(prop));
        doc.entities.set(i, std::move(e));
        changed = true;
    }
    return changed;
}

}  // namespace DimAssociation

namespace LeaderAssociation {

std::optional<std::optional<Vec2>> resolve(std::string_view text, const ZorvaDocument& doc) {
    const auto colon = text.find(':');
    if (colon == std::string_view::npos) return std::nullopt;
    const std::string_view idText = text.substr(0, colon), key = text.substr(colon + 1);
    if (idText.empty() || key.empty()) return std::nullopt;
    const auto id = assocInteger(idText);
    if (!id) return std::nullopt;
    const Entity* e = assocEntity(*id, doc);
    if (!e) return std::nullopt;
    if (key.starts_with("f"))
        if (const auto t = assocNumber(key.substr(1))) return std::optional<Vec2>(Modify::point(e->geometry, *t, &doc));
    return std::optional<Vec2>(DimAssociation::point(e->geometry, key));
}

bool associate(Entity& entity, const ZorvaDocument& doc, double tol) {
    const auto* leader = entity.geometry.as<LeaderGeom>();
    if (!leader || leader->points.empty()) return false;
    const Vec2 p = leader->points.front();
    if (const auto ref = DimAssociation::findRef(p, doc, tol, {entity.id})) {
        entity.props[std::string(prop)] = std::to_string(ref->first) + ":" + ref->second;
        return true;
    }
    using K = Geometry::Kind;
    const Entity* best = nullptr;
    double bestDistance = 0;
    for (const Entity& e : doc.entities) {
        if (e.id == entity.id) continue;
        const K k = e.geometry.kind();
        if (!(k == K::point || k == K::line || k == K::circle || k == K::arc || k == K::ellipse || k == K::polyline ||
              k == K::spline || k == K::insert))
            continue;
        const double d = GeometryOps::distance(p, e.geometry, &doc);
        if (!(d <= tol)) continue;
        if (!best || d < bestDistance) {
            best = &e;
            bestDistance = d;
        }
    }
    if (!best) return false;
    const auto path = singleAssocPath(best->geometry, &doc);
    if (!path || !(path->length() > 1e-12)) return false;
    entity.props[std::string(prop)] = std::to_string(best->id) + ":" + fractionText(*path, p);
    return true;
}

bool updateAll(ZorvaDocument& doc) {
    bool changed = false;
    for (std::size_t i = 0; i < doc.entities.size(); ++i) {
        const Entity& current = doc.entities[i];
        const auto it = current.props.find(std::string(prop));
        const auto* leader = current.geometry.as<LeaderGeom>();
        if (it == current.props.end() || !leader || leader->points.empty()) continue;
        const auto target = resolve(it->second, doc);
        Entity e = current;
        if (!target || !*target) {
            e.props.erase(std::string(prop));
        } else {
            const Vec2 delta = **target - leader->points.front();
            if (!(delta.length() > 1e-9)) continue;
            LeaderGeom movedLeader = *leader;
            for (Vec2& q : movedLeader.points) q = q + delta;
            e.geometry = movedLeader;
        }
        doc.entities.set(i, std::move(e));
        changed = true;
    }
    return changed;
}

}  // namespace LeaderAssociation
}  // namespace zorva
