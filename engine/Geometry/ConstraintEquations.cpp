// The map from constrained entities to the solver's unknowns, the residual
// equations of every constraint kind, and dimension values.
//
// A constraint is a short list of residuals that are zero exactly when it
// holds; the solver drives their concatenation to zero. Residuals are read
// from the vector of unknowns, never from the document, so the solver can
// evaluate them at trial positions. Units: point, distance and length
// equations are in drawing units, parallel and perpendicular give the sine
// and cosine of the angle between directions, angle is in radians.
// Example: a horizontal line from (0,0) to (10,0) and a vertical one from
// (0,0) to (0,5) give the perpendicular residual u0·u1 = 0.
//
// Expressions name parameters and other dimensions. Evaluating one builds a
// table of every name's value, each evaluated recursively (depth-limited, so
// circular definitions end). The values are memoised per top-level call by
// text and depth, which gives exactly the results of evaluating afresh while
// keeping a handful of mutually referring parameters from taking p^16 steps.

#include "engine/Geometry/ConstraintResiduals.h"

#include "engine/Model/Calculator.h"
#include "engine/Model/Document.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <functional>

namespace zorva::Constraints {

// ---- geometry access ---------------------------------------------------------------------

std::vector<std::pair<std::int64_t, Vec2>> points(const Geometry& g) {
    if (const auto* p = g.as<Vec2>()) return {{0, *p}};
    if (const auto* l = g.as<LineGeom>()) return {{0, l->a}, {1, l->b}};
    if (const auto* c = g.as<CircleGeom>()) return {{0, c->center}};
    if (const auto* a = g.as<ArcGeom>())
        return {{0, a->center}, {1, a->center + Vec2::polar(a->radius, a->start)}, {2, a->center + Vec2::polar(a->radius, a->end)}};
    std::vector<std::pair<std::int64_t, Vec2>> out;
    if (const auto* poly = g.as<PolylineGeom>())
        for (std::size_t i = 0; i < poly->vertices.size(); ++i) out.push_back({std::int64_t(i), poly->vertices[i].p});
    return out;
}

std::optional<Vec2> point(const Geometry& g, std::int64_t part) {
    for (const auto& [k, p] : points(g))
        if (k == part) return p;
    return std::nullopt;
}

namespace {

std::int64_t constraintSegmentCount(std::int64_t count, bool closed) {
    if (count < 2) return closed && count >= 2 ? count : 0;
    return closed ? count : count - 1;
}

}  // namespace

std::optional<Segment> segment(const Geometry& g, std::int64_t part) {
    if (const auto* l = g.as<LineGeom>()) return Segment{l->a, l->b};
    if (const auto* poly = g.as<PolylineGeom>()) {
        const auto n = std::int64_t(poly->vertices.size());
        if (part < 0 || part >= constraintSegmentCount(n, poly->closed)) return std::nullopt;
        return Segment{poly->vertices[std::size_t(part)].p, poly->vertices[std::size_t((part + 1) % n)].p};
    }
    return std::nullopt;
}

std::optional<std::int64_t> segmentPart(const Geometry& g, Vec2 p) {
    if (g.as<LineGeom>()) return 0;
    const auto* poly = g.as<PolylineGeom>();
    if (!poly) return std::nullopt;
    const auto n = std::int64_t(poly->vertices.size());
    const std::int64_t s = constraintSegmentCount(n, poly->closed);
    if (s < 1) return std::nullopt;
    std::int64_t best = 0;
    double bestDist = kInfinity;
    for (std::int64_t i = 0; i < s; ++i) {
        const Vec2 a = poly->vertices[std::size_t(i)].p, b = poly->vertices[std::size_t((i + 1) % n)].p;
        const Vec2 d = b - a;
        double dist;
        if (d.lengthSquared() < 1e-9) {
            dist = p.distance(a);
        } else {
            const double t = std::clamp((p - a).dot(d) / d.lengthSquared(), 0.0, 1.0);
            dist = p.distance(a + d * t);
        }
        if (i == 0 || dist < bestDist) best = i, bestDist = dist;
    }
    return best;
}

std::optional<std::vector<double>> params(const Geometry& g) {
    if (const auto* p = g.as<Vec2>()) return std::vector<double>{p->x, p->y};
    if (const auto* l = g.as<LineGeom>()) return std::vector<double>{l->a.x, l->a.y, l->b.x, l->b.y};
    if (const auto* c = g.as<CircleGeom>()) return std::vector<double>{c->center.x, c->center.y, c->radius};
    if (const auto* a = g.as<ArcGeom>()) return std::vector<double>{a->center.x, a->center.y, a->radius, a->start, a->end};
    if (const auto* poly = g.as<PolylineGeom>()) {
        std::vector<double> out;
        for (const auto& v : poly->vertices) out.insert(out.end(), {v.p.x, v.p.y});
        return out;
    }
    return std::nullopt;
}

namespace {

double constraintReduceTurn(double a) {
    double r = std::fmod(a, kTwoPi);
    if (r < 0) r += kTwoPi;
    return r;
}

}  // namespace

Geometry apply(const std::vector<double>& p, const Geometry& g) {
    Geometry out = g;
    const auto need = [&](std::size_t n) { return p.size() >= n; };
    if (auto* pt = out.mut<Vec2>(); pt && need(2)) *pt = {p[0], p[1]};
    if (auto* l = out.mut<LineGeom>(); l && need(4)) *l = {{p[0], p[1]}, {p[2], p[3]}};
    if (auto* c = out.mut<CircleGeom>(); c && need(3)) *c = {{p[0], p[1]}, std::fabs(p[2])};
    if (auto* a = out.mut<ArcGeom>(); a && need(5)) {
        a->center = {p[0], p[1]};
        a->radius = std::fabs(p[2]);
        a->start = constraintReduceTurn(p[3]);
        a->end = constraintReduceTurn(p[4]);
    }
    if (auto* poly = out.mut<PolylineGeom>())
        for (std::size_t i = 0; i < poly->vertices.size() && 2 * i + 1 < p.size(); ++i)
            poly->vertices[i].p = {p[2 * i], p[2 * i + 1]};
    return out;
}

Geometry movePart(const Geometry& g, std::int64_t part, Vec2 to) {
    Geometry out = g;
    if (auto* pt = out.mut<Vec2>()) *pt = to;
    if (auto* l = out.mut<LineGeom>()) (part == 1 ? l->b : l->a) = to;
    if (auto* c = out.mut<CircleGeom>()) c->center = to;
    if (auto* a = out.mut<ArcGeom>()) {
        const double angle = std::atan2(to.y - a->center.y, to.x - a->center.x);
        if (part == 1)
            a->start = angle;
        else if (part == 2)
            a->end = angle;
        else
            a->center = to;
    }
    if (auto* poly = out.mut<PolylineGeom>())
        if (part >= 0 && part < std::int64_t(poly->vertices.size())) poly->vertices[std::size_t(part)].p = to;
    return out;
}

std::optional<Shape> shapeOf(const Geometry& g) {
    if (const auto* poly = g.as<PolylineGeom>())
        return Shape{PolylineShape{std::int64_t(poly->vertices.size()), poly->closed}};
    if (g.as<Vec2>()) return Shape{PointShape{}};
    if (g.as<LineGeom>()) return Shape{LineShape{}};
    if (g.as<CircleGeom>()) return Shape{CircleShape{}};
    if (g.as<ArcGeom>()) return Shape{ArcShape{}};
    return std::nullopt;
}

void appendUnknowns(Unknowns& u, std::int64_t id, const Geometry& g, const std::vector<double>& p) {
    // Ids arrive ascending, so every entry goes at the end of the maps.
    u.access.offsets.emplace_hint(u.access.offsets.end(), id, std::int64_t(u.x.size()));
    u.access.shapes.emplace_hint(u.access.shapes.end(), id, *shapeOf(g));
    u.x.insert(u.x.end(), p.begin(), p.end());
}

std::optional<Unknowns> vector(const ZorvaDocument& doc, const std::set<std::int64_t>& ids) {
    Unknowns u;
    for (std::int64_t id : ids) {
        const auto index = doc.entityIndex(id);
        if (!index) return std::nullopt;
        const Geometry& g = doc.entities[*index].geometry;
        const auto p = params(g);
        if (!p) return std::nullopt;
        appendUnknowns(u, id, g, *p);
    }
    return u;
}

namespace {

std::size_t slotParameterCount(const Shape& s) {
    switch (s.value.index()) {
    case 0: return std::size_t(std::max<std::int64_t>(0, std::get<PolylineShape>(s.value).count)) * 2;
    case 1: return 2;
    case 2: return 4;
    case 3: return 3;
    default: return 5;
    }
}

// The direction of a segment as the equations use it: (1, 0) for a segment
// too short to have one.
Vec2 constraintUnitDir(const Segment& s) {
    const Vec2 d = s.b - s.a;
    const double L = d.length();
    return L < 1e-12 ? Vec2{1, 0} : d / L;
}

std::optional<double> slotArcLength(const double* x, const EntitySlot& s) {
    if (s.kind != EntitySlot::Kind::arc) return std::nullopt;
    return constraintReduceTurn(x[s.offset + 4] - x[s.offset + 3]) * std::fabs(x[s.offset + 2]);
}

}  // namespace

std::optional<EntitySlot> entitySlot(std::int64_t offset, const Shape& shape, std::size_t vectorSize) {
    if (offset < 0) return std::nullopt;
    EntitySlot s;
    s.offset = std::size_t(offset);
    s.size = slotParameterCount(shape);
    if (s.offset + s.size > vectorSize) return std::nullopt;
    s.kind = EntitySlot::Kind(shape.value.index());
    if (const auto* poly = std::get_if<PolylineShape>(&shape.value)) {
        s.vertexCount = poly->count;
        s.closed = poly->closed;
    }
    return s;
}

std::optional<EntitySlot> entitySlot(const Access& access, std::int64_t entity, std::size_t vectorSize) {
    auto off = access.offsets.find(entity);
    auto sh = access.shapes.find(entity);
    if (off == access.offsets.end() || sh == access.shapes.end()) return std::nullopt;
    return entitySlot(off->second, sh->second, vectorSize);
}

std::optional<Vec2> slotPoint(const double* x, const EntitySlot& s, std::int64_t part) {
    const std::size_t o = s.offset;
    switch (s.kind) {
    case EntitySlot::Kind::polyline:
        if (part < 0 || part >= s.vertexCount) return std::nullopt;
        return Vec2{x[o + 2 * std::size_t(part)], x[o + 2 * std::size_t(part) + 1]};
    case EntitySlot::Kind::line:
        if (part == 1) return Vec2{x[o + 2], x[o + 3]};
        return Vec2{x[o], x[o + 1]};
    case EntitySlot::Kind::arc: {
        const Vec2 c{x[o], x[o + 1]};
        const double r = x[o + 2];
        if (part == 1) return c + Vec2{std::cos(x[o + 3]), std::sin(x[o + 3])} * r;
        if (part == 2) return c + Vec2{std::cos(x[o + 4]), std::sin(x[o + 4])} * r;
        return c;
    }
    default: return Vec2{x[o], x[o + 1]};
    }
}

std::optional<Segment> slotSegment(const double* x, const EntitySlot& s, std::int64_t part) {
    const std::size_t o = s.offset;
    if (s.kind == EntitySlot::Kind::line) return Segment{{x[o], x[o + 1]}, {x[o + 2], x[o + 3]}};
    if (s.kind != EntitySlot::Kind::polyline) return std::nullopt;
    if (part < 0 || part >= constraintSegmentCount(s.vertexCount, s.closed)) return std::nullopt;
    const auto i = std::size_t(part), j = std::size_t((part + 1) % s.vertexCount);
    return Segment{{x[o + 2 * i], x[o + 2 * i + 1]}, {x[o + 2 * j], x[o + 2 * j + 1]}};
}

std::optional<Circle> slotCircle(const double* x, const EntitySlot& s) {
    if (s.kind != EntitySlot::Kind::circle && s.kind != EntitySlot::Kind::arc) return std::nullopt;
    return Circle{{x[s.offset], x[s.offset + 1]}, std::fabs(x[s.offset + 2])};
}

std::optional<double> slotLength(const double* x, const EntitySlot& s, std::int64_t part) {
    if (auto seg = slotSegment(x, s, part)) return (seg->b - seg->a).length();
    if (s.kind == EntitySlot::Kind::circle) return std::fabs(x[s.offset + 2]);
    return slotArcLength(x, s);
}

std::optional<Vec2> Access::point(const std::vector<double>& x, const CRef& ref) const {
    const auto s = entitySlot(*this, ref.entity, x.size());
    if (!s) return std::nullopt;
    return slotPoint(x.data(), *s, ref.part);
}

std::optional<Segment> Access::segment(const std::vector<double>& x, const CRef& ref) const {
    const auto s = entitySlot(*this, ref.entity, x.size());
    if (!s) return std::nullopt;
    return slotSegment(x.data(), *s, ref.part);
}

std::optional<Circle> Access::circle(const std::vector<double>& x, const CRef& ref) const {
    const auto s = entitySlot(*this, ref.entity, x.size());
    if (!s) return std::nullopt;
    return slotCircle(x.data(), *s);
}

// ---- equations ----------------------------------------------------------------------------

std::optional<double> lengthOf(const std::vector<double>& x, const CRef& ref, const Access& access) {
    const auto s = entitySlot(access, ref.entity, x.size());
    if (!s) return std::nullopt;
    return slotLength(x.data(), *s, ref.part);
}

bool residualsAt(const GeoConstraint& c, const double* x, const ConstraintSlots& slots, std::optional<double> t,
                 ResidualValues& out) {
    using K = ConstraintKind;
    const auto& r = c.refs;
    const std::size_t n = r.size();
    auto P = [&](std::size_t i) { return i < n && slots[i] ? slotPoint(x, *slots[i], r[i].part) : std::nullopt; };
    auto S = [&](std::size_t i) { return i < n && slots[i] ? slotSegment(x, *slots[i], r[i].part) : std::nullopt; };
    auto C = [&](std::size_t i) { return i < n && slots[i] ? slotCircle(x, *slots[i]) : std::nullopt; };
    auto L = [&](std::size_t i) { return i < n && slots[i] ? slotLength(x, *slots[i], r[i].part) : std::nullopt; };
    auto give = [&](double a) {
        out.count = 1;
        out.v[0] = a;
        return true;
    };
    auto give2 = [&](double a, double b) {
        out.count = 2;
        out.v[0] = a;
        out.v[1] = b;
        return true;
    };
    out.count = 0;
    if (isDimensional(c.kind) && !t) return false;

    switch (c.kind) {
    case K::coincident: {
        const auto p = P(0), q = P(1);
        if (n < 2 || !p || !q) return false;
        return give2(p->x - q->x, p->y - q->y);
    }
    case K::horizontal:
    case K::vertical: {
        const bool h = c.kind == K::horizontal;
        if (n >= 2)
            if (auto p = P(0), q = P(1); p && q) return give(h ? p->y - q->y : p->x - q->x);
        const auto s = S(0);
        if (!s) return false;
        return give(h ? s->a.y - s->b.y : s->a.x - s->b.x);
    }
    case K::parallel:
    case K::perpendicular:
    case K::collinear:
    case K::equal: {
        const auto s0 = S(0), s1 = S(1);
        if (n >= 2 && s0 && s1) {
            const Vec2 u0 = constraintUnitDir(*s0), u1 = constraintUnitDir(*s1);
            if (c.kind == K::parallel) return give(u0.cross(u1));
            if (c.kind == K::perpendicular) return give(u0.dot(u1));
            if (c.kind == K::collinear) return give2(u0.cross(s1->a - s0->a), u0.cross(s1->b - s0->a));
            return give((s0->b - s0->a).length() - (s1->b - s1->a).length());
        }
        if (c.kind == K::equal && n >= 2)
            if (auto c0 = C(0), c1 = C(1); c0 && c1) return give(c0->radius - c1->radius);
        return false;
    }
    case K::fixed: {
        const auto p = P(0);
        if (!p || !c.anchor) return false;
        return give2(p->x - c.anchor->x, p->y - c.anchor->y);
    }
    case K::concentric: {
        const auto c0 = C(0), c1 = C(1);
        if (n < 2 || !c0 || !c1) return false;
        return give2(c0->center.x - c1->center.x, c0->center.y - c1->center.y);
    }
    case K::tangent: {
        if (n < 2) return false;
        if (auto s0 = S(0); s0)
            if (auto c1 = C(1); c1)
                return give(std::fabs(constraintUnitDir(*s0).cross(c1->center - s0->a)) - c1->radius);
        const auto c0 = C(0), c1 = C(1);
        if (!c0 || !c1) return false;
        const double d = c0->center.distance(c1->center);
        if (c.value && *c.value > 0.5) return give(d - std::fabs(c0->radius - c1->radius));
        return give(d - c0->radius - c1->radius);
    }
    case K::pointOnCurve: {
        const auto p = P(0);
        if (n < 2 || !p) return false;
        if (auto s1 = S(1)) return give(constraintUnitDir(*s1).cross(*p - s1->a));
        if (auto c1 = C(1)) return give(p->distance(c1->center) - c1->radius);
        return false;
    }
    case K::midpoint: {
        const auto p = P(0);
        const auto s1 = S(1);
        if (n < 2 || !p || !s1) return false;
        return give2(p->x - (s1->a.x + s1->b.x) / 2, p->y - (s1->a.y + s1->b.y) / 2);
    }
    case K::symmetric: {
        const auto p = P(0), q = P(1);
        const auto s2 = S(2);
        if (n < 3 || !p || !q || !s2) return false;
        const Vec2 u = constraintUnitDir(*s2), m = (*p + *q) * 0.5;
        return give2(u.cross(m - s2->a), u.dot(*q - *p));
    }
    case K::distance:
    case K::horizontalDistance:
    case K::verticalDistance: {
        const auto p = P(0), q = P(1);
        if (n < 2 || !p || !q) return false;
        if (c.kind == K::distance) return give(p->distance(*q) - *t);
        if (c.kind == K::horizontalDistance) return give(q->x - p->x - *t);
        return give(q->y - p->y - *t);
    }
    case K::length: {
        if (n < 1) return false;
        if (auto s0 = S(0)) return give((s0->b - s0->a).length() - *t);
        if (slots[0])
            if (auto arc = slotArcLength(x, *slots[0])) return give(*arc - *t);
        return false;
    }
    case K::angle: {
        const auto s0 = S(0), s1 = S(1);
        if (n < 2 || !s0 || !s1) return false;
        const Vec2 d0 = s0->b - s0->a, d1 = s1->b - s1->a;
        double a = std::atan2(d0.cross(d1), d0.dot(d1)) - *t;
        // A finite angle needs few turns; the bounds keep a huge target from spinning.
        for (int i = 0; a > kPi && i < 64; ++i) a -= kTwoPi;
        for (int i = 0; a < -kPi && i < 64; ++i) a += kTwoPi;
        return give(a);
    }
    case K::radius:
    case K::diameter: {
        const auto c0 = C(0);
        if (!c0) return false;
        return give((c.kind == K::radius ? 1 : 2) * c0->radius - *t);
    }
    case K::ratio:
    case K::lengthDifference: {
        if (n < 2) return false;
        const auto L0 = L(0), L1 = L(1);
        if (!L0 || !L1) return false;
        return give(c.kind == K::ratio ? *L0 - *L1 * *t : *L0 - *L1 - *t);
    }
    }
    return false;
}

std::optional<std::vector<double>> residuals(const GeoConstraint& c, const std::vector<double>& x,
                                             const Access& access, std::optional<double> t) {
    std::array<std::optional<EntitySlot>, kConstraintSlots> resolved;
    ConstraintSlots slots{};
    for (std::size_t i = 0; i < kConstraintSlots && i < c.refs.size(); ++i) {
        resolved[i] = entitySlot(access, c.refs[i].entity, x.size());
        if (resolved[i]) slots[i] = &*resolved[i];
    }
    ResidualValues out;
    if (!residualsAt(c, x.data(), slots, t, out)) return std::nullopt;
    return std::vector<double>(out.v.begin(), out.v.begin() + out.count);
}

void dependentColumns(const GeoConstraint& c, const ConstraintSlots& slots, std::vector<std::size_t>& out) {
    const std::size_t first = out.size();
    for (std::size_t i = 0; i < kConstraintSlots && i < c.refs.size(); ++i) {
        const EntitySlot* s = slots[i];
        if (!s) continue;
        if (s->kind != EntitySlot::Kind::polyline) {
            for (std::size_t k = 0; k < s->size; ++k) out.push_back(s->offset + k);
            continue;
        }
        // A vertex, or the segment that starts there.
        const std::int64_t part = c.refs[i].part;
        if (part < 0 || part >= s->vertexCount) continue;
        for (std::int64_t v : {part, (part + 1) % s->vertexCount})
            for (std::size_t k = 0; k < 2; ++k) out.push_back(s->offset + 2 * std::size_t(v) + k);
    }
    std::sort(out.begin() + std::ptrdiff_t(first), out.end());
    out.erase(std::unique(out.begin() + std::ptrdiff_t(first), out.end()), out.end());
}

// ---- dimensional values -----------------------------------------------------------------------

std::optional<double> measure(const GeoConstraint& c, const ZorvaDocument& doc) {
    std::set<std::int64_t> ids;
    for (const CRef& r : c.refs) ids.insert(r.entity);
    const auto u = vector(doc, ids);
    if (!u) return std::nullopt;
    if (c.kind == ConstraintKind::ratio) {
        if (c.refs.size() < 2) return std::nullopt;
        const auto L0 = lengthOf(u->x, c.refs[0], u->access), L1 = lengthOf(u->x, c.refs[1], u->access);
        if (!L0 || !L1 || !(*L1 > 1e-12)) return std::nullopt;
        return *L0 / *L1;
    }
    const auto res = residuals(c, u->x, u->access, 0.0);
    if (!res || res->empty()) return std::nullopt;
    return res->front();
}

namespace {

// Typed numbers: plain decimals and arithmetic over them, no names. Such a
// text evaluates at any depth.
bool isPlainNumberText(std::string_view s) {
    bool digit = false;
    for (std::size_t i = 0; i < s.size(); ++i) {
        const char ch = s[i];
        if (ch >= '0' && ch <= '9') {
            digit = true;
            continue;
        }
        if (std::string_view(".+-*/^() \t").find(ch) != std::string_view::npos) continue;
        // An exponent: after a digit or point, before a digit or sign.
        const bool afterNumber = i > 0 && ((s[i - 1] >= '0' && s[i - 1] <= '9') || s[i - 1] == '.');
        const bool beforeNumber = i + 1 < s.size() && ((s[i + 1] >= '0' && s[i + 1] <= '9') || s[i + 1] == '+' || s[i + 1] == '-');
        if ((ch == 'e' || ch == 'E') && afterNumber && beforeNumber) continue;
        return false;
    }
    return digit;
}

// The value as an expression reads it back: shortest round-trip digits, a
// ".0" on whole numbers, an exponent below 1e-4 and from 1e16 in magnitude.
std::string expressionNumberText(double v) {
    char buf[64];
    const double a = std::fabs(v);
    const bool scientific = a != 0 && (a < 1e-4 || a >= 1e16);
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v, scientific ? std::chars_format::scientific : std::chars_format::fixed);
    std::string out(buf, ec == std::errc{} ? end : buf);
    if (!scientific && out.find('.') == std::string::npos) out += ".0";
    return out;
}

struct ConstraintExpressionEvaluator {
    const ConstraintSet& set;
    const ZorvaDocument& doc;
    std::map<std::pair<std::string, std::int64_t>, std::optional<double>> memo;

    std::optional<double> operator()(const std::string& text, std::int64_t depth) {
        if (isPlainNumberText(text))
            if (auto v = CommandHelpers::evaluate(text)) return v;
        if (depth > 15) return std::nullopt;
        const auto key = std::pair{text, depth};
        if (auto it = memo.find(key); it != memo.end()) return it->second;
        std::vector<std::pair<std::string, double>> table;
        for (const auto& [name, expr] : set.parameters)
            if (auto v = (*this)(expr, depth + 1)) table.push_back({name, *v});
        for (const GeoConstraint& c : set.constraints) {
            if (!c.name || !isDimensional(c.kind)) continue;
            std::optional<double> v;
            bool measured = false;
            if (c.reference) {
                v = measure(c, doc);
                measured = true;
            } else {
                if (c.expression) v = (*this)(*c.expression, depth + 1);
                if (!v) v = c.value, measured = true;
            }
            if (!v) continue;
            if (measured && c.kind == ConstraintKind::angle) *v = deg(*v);
            table.push_back({*c.name, *v});
        }
        std::stable_sort(table.begin(), table.end(),
                         [](const auto& a, const auto& b) { return a.first.size() > b.first.size(); });
        std::string expanded = text;
        for (const auto& [name, value] : table)
            expanded = replaceIdentifier(expanded, name, "(" + expressionNumberText(value) + ")");
        const auto result = CommandHelpers::evaluate(expanded);
        memo[key] = result;
        return result;
    }
};

}  // namespace

std::optional<double> evaluate(std::string_view expression, const ConstraintSet& set, const ZorvaDocument& doc,
                               std::int64_t depth) {
    ConstraintExpressionEvaluator eval{set, doc, {}};
    return eval(std::string(expression), depth);
}

std::optional<double> displayValue(const GeoConstraint& c, const ConstraintSet& set, const ZorvaDocument& doc,
                                   std::int64_t depth) {
    const bool angle = c.kind == ConstraintKind::angle;
    if (c.reference) {
        auto v = measure(c, doc);
        if (v && angle) *v = deg(*v);
        return v;
    }
    if (c.expression)
        if (auto v = evaluate(*c.expression, set, doc, depth)) return v;
    if (!c.value) return std::nullopt;
    return angle ? deg(*c.value) : *c.value;
}

namespace {

std::optional<double> constraintTargetWith(const GeoConstraint& c, ConstraintExpressionEvaluator& eval) {
    if (!isDimensional(c.kind)) return c.value;
    if (c.expression)
        if (auto v = eval(*c.expression, 0)) return c.kind == ConstraintKind::angle ? rad(*v) : *v;
    return c.value;
}

}  // namespace

std::optional<double> target(const GeoConstraint& c, const ConstraintSet& set, const ZorvaDocument& doc) {
    ConstraintExpressionEvaluator eval{set, doc, {}};
    return constraintTargetWith(c, eval);
}

std::vector<std::optional<double>> targetsOf(const std::vector<const GeoConstraint*>& list,
                                             const std::function<const ConstraintSet&()>& set,
                                             const ZorvaDocument& doc) {
    // One memo for all: a value depends on the text, the depth, the set and
    // the drawing alone, so sharing it changes no result, and a drawing whose
    // dimensions all name one parameter evaluates that parameter once. The
    // set is asked for only when an expression needs it.
    std::optional<ConstraintExpressionEvaluator> eval;
    std::vector<std::optional<double>> out;
    out.reserve(list.size());
    for (const GeoConstraint* c : list) {
        if (!isDimensional(c->kind) || !c->expression) {
            out.push_back(c->value);
            continue;
        }
        if (!eval) eval.emplace(ConstraintExpressionEvaluator{set(), doc, {}});
        out.push_back(constraintTargetWith(*c, *eval));
    }
    return out;
}

std::vector<std::optional<double>> targets(const std::vector<GeoConstraint>& list, const ConstraintSet& set,
                                           const ZorvaDocument& doc) {
    std::vector<const GeoConstraint*> pointers;
    for (const GeoConstraint& c : list) pointers.push_back(&c);
    return targetsOf(pointers, [&]() -> const ConstraintSet& { return set; }, doc);
}

}  // namespace zorva::Constraints
