// Three-dimensional snap features of solids and splines.
//
// A solid's triangles say little on their own: a cube has twelve triangles
// but eight corners, twelve edges and six faces. Feature edges are the
// triangle edges on a border or on a crease sharper than one degree (the
// diagonals across a flat face are neither), and their points and segment
// midpoints become the snap vertices and midpoints. Faces are triangles
// joined, through shared corners, with their coplanar neighbours; each face
// offers its area-weighted centre. Points are matched by their coordinates
// written with six decimals, which merges the copies of one corner that
// separate triangles carry.
//
// Triangles and feature edges come from the mesh builder, group by group,
// through the kernel's hook table; without it, from the solid's stored mesh
// or, for a box, from its origin, size and rotation.

#include "engine/Geometry/Snap3D.h"

#include "engine/Geometry/GeometryServices.h"
#include "engine/Model/Document.h"
#include "engine/Model/Solid.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <map>
#include <mutex>
#include <numeric>
#include <set>
#include <string>
#include <unordered_map>

namespace zorva::Snap3D {

std::optional<Mode> modeFromRaw(std::int64_t raw) {
    for (Mode m : allModes)
        if (std::int64_t(m) == raw) return m;
    return std::nullopt;
}

std::string_view keyword(Mode mode) {
    switch (mode) {
    case Mode::vertex: return "ZVertex";
    case Mode::midpoint: return "ZMidpoint";
    case Mode::faceCenter: return "ZCenter";
    case Mode::knot: return "ZKnot";
    case Mode::perpendicular: return "ZPerpendicular";
    case Mode::nearest: return "ZNearest";
    }
    return "";
}

std::set<Mode> modes(const ZorvaDocument& doc) {
    const auto text = doc.variable(variable);
    if (!text || text->empty()) return {};
    std::string_view s = *text;
    std::size_t start = (s.front() == '+' || s.front() == '-') ? 1 : 0;
    if (start == s.size()) return {};
    for (std::size_t i = start; i < s.size(); ++i)
        if (s[i] < '0' || s[i] > '9') return {};
    std::int64_t code = 0;
    auto [ptr, ec] = std::from_chars(s.data() + (s.front() == '+' ? 1 : 0), s.data() + s.size(), code);
    if (ec != std::errc{} || ptr != s.data() + s.size()) return {};
    if (code & 1) return {};
    std::set<Mode> out;
    for (Mode m : allModes)
        if (code & std::int64_t(m)) out.insert(m);
    return out;
}

void setModes(const std::set<Mode>& modes, ZorvaDocument& doc) {
    std::int64_t code = 0;
    for (Mode m : modes) code += std::int64_t(m);
    doc.setVariable(variable, std::to_string(modes.empty() ? 1 : code));
}

namespace {

std::string key(Vec3 p) {
    char buf[128];
    std::snprintf(buf, sizeof buf, "%.6f,%.6f,%.6f", p.x, p.y, p.z);
    return buf;
}

Vec3 unitNormal(const Triangle& t) { return (t[1] - t[0]).cross(t[2] - t[0]).normalized(); }

struct CacheEntry {
    Geometry geometry;
    std::optional<std::string> elevation;
    std::optional<std::string> z;
    Features features;
};

std::mutex cacheLock;
std::unordered_map<std::uint64_t, CacheEntry>& cache() {
    static std::unordered_map<std::uint64_t, CacheEntry> entries;
    return entries;
}

std::optional<std::string> prop(const Entity& e, const char* name) {
    auto it = e.props.find(name);
    if (it == e.props.end()) return std::nullopt;
    return it->second;
}

std::optional<Features> solidFeatures(const Entity& entity, const ZorvaDocument& doc) {
    const auto elevationProp = prop(entity, "elevation"), zProp = prop(entity, "z");
    Hasher h;
    hashAppend(h, entity.geometry);
    hashAppend(h, elevationProp);
    hashAppend(h, zProp);
    const std::uint64_t k = h.value();
    {
        std::lock_guard guard(cacheLock);
        auto it = cache().find(k);
        // The hash picks the entry; the stored values confirm it, so two
        // solids that collide never share features.
        if (it != cache().end() && it->second.geometry == entity.geometry && it->second.elevation == elevationProp &&
            it->second.z == zProp)
            return it->second.features;
    }
    const auto pieces = GeometryServices::entityMeshes(entity, doc);
    if (pieces.empty()) return std::nullopt;
    Features f;
    std::set<std::string> vertexKeys, midKeys;
    for (const auto& piece : pieces) {
        f.triangles.insert(f.triangles.end(), piece.triangles.begin(), piece.triangles.end());
        const auto edges = piece.edges.empty() ? featureEdges(piece.triangles) : piece.edges;
        for (const auto& edge : edges) {
            if (edge.size() < 2) continue;
            for (Vec3 p : edge)
                if (vertexKeys.insert(key(p)).second) f.vertices.push_back(p);
            for (std::size_t i = 0; i + 1 < edge.size(); ++i) {
                const Vec3 m = (edge[i] + edge[i + 1]) * 0.5;
                if (midKeys.insert(key(m)).second) f.midpoints.push_back(m);
            }
        }
        const auto centres = faceCenters(piece.triangles);
        f.faceCenters.insert(f.faceCenters.end(), centres.begin(), centres.end());
    }
    for (const Triangle& t : f.triangles)
        for (Vec3 p : t) f.bounds.add(p.xy());
    for (Vec3 p : f.vertices) f.bounds.add(p.xy());

    std::lock_guard guard(cacheLock);
    if (cache().size() > 256) cache().clear();
    cache()[k] = CacheEntry{entity.geometry, elevationProp, zProp, f};
    return f;
}

}  // namespace

std::size_t cacheSize() {
    std::lock_guard guard(cacheLock);
    return cache().size();
}

void clearCache() {
    std::lock_guard guard(cacheLock);
    cache().clear();
}

std::optional<Features> features(const Entity& entity, const ZorvaDocument& doc) {
    if (entity.geometry.as<SolidGeom>()) return solidFeatures(entity, doc);
    if (const auto* spline = entity.geometry.as<SplineGeom>()) {
        double z = 0;
        if (auto text = prop(entity, "elevation")) {
            double v = 0;
            auto [ptr, ec] = std::from_chars(text->data(), text->data() + text->size(), v);
            if (ec == std::errc{} && ptr == text->data() + text->size() && std::isfinite(v)) z = v;
        }
        const auto& points = spline->fitPoints.empty() ? spline->controlPoints : spline->fitPoints;
        if (points.empty()) return std::nullopt;
        Features f;
        for (Vec2 p : points) {
            f.knots.push_back({p.x, p.y, z});
            f.bounds.add(p);
        }
        return f;
    }
    return std::nullopt;
}

std::vector<std::vector<Vec3>> featureEdges(const std::vector<Triangle>& triangles) {
    struct Edge {
        Vec3 a, b;
        std::vector<Vec3> normals;
    };
    std::map<std::string, Edge> edges;
    for (const Triangle& t : triangles) {
        const Vec3 n = unitNormal(t);
        for (int i = 0; i < 3; ++i) {
            const Vec3 a = t[i], b = t[(i + 1) % 3];
            const std::string ka = key(a), kb = key(b);
            const std::string k = ka < kb ? ka + "|" + kb : kb + "|" + ka;
            auto [it, fresh] = edges.try_emplace(k, Edge{a, b, {}});
            it->second.normals.push_back(n);
        }
    }
    std::vector<std::vector<Vec3>> out;
    for (const auto& [k, e] : edges) {
        const bool border = e.normals.size() == 1;
        const bool crease = e.normals.size() == 2 && e.normals[0].dot(e.normals[1]) < 0.9998476951563913;
        if (border || crease) out.push_back({e.a, e.b});
    }
    return out;
}

std::vector<Vec3> faceCenters(const std::vector<Triangle>& triangles) {
    const std::size_t n = triangles.size();
    std::vector<Vec3> normals(n);
    for (std::size_t i = 0; i < n; ++i) normals[i] = unitNormal(triangles[i]);
    std::vector<std::size_t> parent(n);
    std::iota(parent.begin(), parent.end(), 0);
    auto find = [&](std::size_t i) {
        std::size_t root = i;
        while (parent[root] != root) root = parent[root];
        while (parent[i] != root) {
            const std::size_t next = parent[i];
            parent[i] = root;
            i = next;
        }
        return root;
    };
    std::map<std::string, std::vector<std::size_t>> byCorner;
    for (std::size_t i = 0; i < n; ++i)
        for (Vec3 p : triangles[i]) {
            auto& list = byCorner[key(p)];
            if (list.empty() || list.back() != i) list.push_back(i);
        }
    for (const auto& [k, list] : byCorner)
        for (std::size_t i = 0; i < list.size(); ++i)
            for (std::size_t j = i + 1; j < list.size(); ++j) {
                const Triangle &a = triangles[list[i]], &b = triangles[list[j]];
                const Vec3 na = normals[list[i]];
                if (na.dot(normals[list[j]]) <= 0.999999) continue;
                const double scale = a[0].length();
                const double limit = scale >= 1 ? 1e-6 * scale : 1e-6;
                if (!(std::fabs((b[0] - a[0]).dot(na)) < limit)) continue;
                const std::size_t ra = find(list[i]), rb = find(list[j]);
                if (ra != rb) parent[ra] = rb;
            }
    std::map<std::size_t, std::pair<Vec3, double>> sums;
    for (std::size_t i = 0; i < n; ++i) {
        const Triangle& t = triangles[i];
        const double area = (t[1] - t[0]).cross(t[2] - t[0]).length() / 2;
        if (!(area > 1e-12)) continue;
        auto& [weighted, total] = sums[find(i)];
        weighted = weighted + (t[0] + t[1] + t[2]) / 3 * area;
        total += area;
    }
    std::vector<Vec3> out;
    for (const auto& [root, s] : sums)
        if (s.second > 1e-12) out.push_back(s.first / s.second);
    return out;
}

std::optional<double> hit(Vec3 origin, Vec3 direction, const Triangle& tri) {
    const Vec3 e1 = tri[1] - tri[0], e2 = tri[2] - tri[0];
    const Vec3 p = direction.cross(e2);
    const double det = e1.dot(p);
    if (!(std::fabs(det) > 1e-12)) return std::nullopt;
    const Vec3 s = origin - tri[0];
    const double u = s.dot(p) / det;
    if (u < -1e-9 || u > 1.000000001) return std::nullopt;
    const Vec3 q = s.cross(e1);
    const double w = direction.dot(q) / det;
    if (w < -1e-9 || u + w > 1.000000001) return std::nullopt;
    const double t = e2.dot(q) / det;
    if (!(t >= 0)) return std::nullopt;
    return t;
}

std::optional<double> topHit(const Features& f, Vec2 point) {
    const Vec3 origin{point.x, point.y, 1e12};
    std::optional<double> best;
    for (const Triangle& t : f.triangles)
        if (auto h = hit(origin, {0, 0, -1}, t)) {
            const double height = 1e12 - *h;
            if (!best || height > *best) best = height;
        }
    return best;
}

namespace {

bool considered(const Entity& e, const ZorvaDocument& doc) {
    const auto layer = doc.layer(e.layer);
    return !layer || (layer->visible && !layer->frozen);
}

bool widenedHolds(const BBox2& box, double tol, Vec2 p) { return !box.isEmpty() && box.expanded(tol).contains(p); }

}  // namespace

std::optional<Result> find(Vec3 origin, Vec3 direction, const ZorvaDocument& doc, double tolerance,
                           std::optional<Vec3> base, const std::optional<std::set<Mode>>& modeSet) {
    const std::set<Mode> enabled = modeSet ? *modeSet : modes(doc);
    if (enabled.empty()) return std::nullopt;
    const Vec3 d = direction.normalized();
    if (!(d.length() > 0.5)) return std::nullopt;

    struct Best {
        Vec3 point;
        Mode mode;
        double dist, t;
        std::int64_t entity;
        bool upper;
    };
    std::optional<Best> best;
    auto consider = [&](Vec3 p, Mode mode, bool upper, std::int64_t id) {
        const double t = (p - origin).dot(d);
        const double dist = (p - (origin + d * std::max(t, 0.0))).length();
        if (!(dist <= tolerance)) return;
        const bool closer = best && (dist < best->dist - 1e-9 || (std::fabs(dist - best->dist) <= 1e-9 && t < best->t));
        bool take;
        if (upper)
            take = !best || !best->upper || closer;
        else
            take = !best || (!best->upper && closer);
        if (take) best = Best{p, mode, dist, t, id, upper};
    };

    const bool surfaces = enabled.contains(Mode::nearest) || enabled.contains(Mode::perpendicular);
    struct Hit {
        double t;
        Triangle tri;
        Vec3 point;
        std::int64_t entity;
    };
    std::optional<Hit> nearestHit;
    std::map<std::int64_t, std::vector<Triangle>> tested;
    for (const Entity& e : doc.entities) {
        if (!considered(e, doc)) continue;
        const auto f = features(e, doc);
        if (!f) continue;
        if (enabled.contains(Mode::vertex))
            for (Vec3 p : f->vertices) consider(p, Mode::vertex, true, e.id);
        if (enabled.contains(Mode::knot))
            for (Vec3 p : f->knots) consider(p, Mode::knot, true, e.id);
        if (enabled.contains(Mode::midpoint))
            for (Vec3 p : f->midpoints) consider(p, Mode::midpoint, false, e.id);
        if (enabled.contains(Mode::faceCenter))
            for (Vec3 p : f->faceCenters) consider(p, Mode::faceCenter, false, e.id);
        if (surfaces) {
            for (const Triangle& t : f->triangles)
                if (auto h = hit(origin, d, t); h && (!nearestHit || *h < nearestHit->t))
                    nearestHit = Hit{*h, t, origin + d * *h, e.id};
            tested[e.id] = f->triangles;
        }
    }
    if (best) return Result{best->point, best->mode, best->entity};
    if (!nearestHit) return std::nullopt;
    if (base && enabled.contains(Mode::perpendicular)) {
        const Vec3 n = unitNormal(nearestHit->tri);
        const Vec3 h0 = nearestHit->tri[0];
        const Vec3 foot = *base - n * (*base - h0).dot(n);
        const double scale = h0.length();
        const double limit = scale >= 1 ? 1e-6 * scale : 1e-6;
        for (const Triangle& t : tested[nearestHit->entity]) {
            if (unitNormal(t).dot(n) <= 0.999999) continue;
            if (!(std::fabs((t[0] - h0).dot(n)) < limit)) continue;
            if (hit(foot + n, n * -1.0, t)) return Result{foot, Mode::perpendicular, nearestHit->entity};
        }
    }
    if (enabled.contains(Mode::nearest)) return Result{nearestHit->point, Mode::nearest, nearestHit->entity};
    return std::nullopt;
}

std::vector<PlanCandidate> planCandidates(Vec2 cursor, double tolerance, const ZorvaDocument& doc) {
    const std::set<Mode> enabled = modes(doc);
    if (enabled.empty()) return {};
    std::vector<PlanCandidate> out;
    for (const Entity& e : doc.entities) {
        // Only solids and splines have features; skipping the rest first keeps
        // a plan snap over a large drafting drawing from paying for this step.
        if (!e.geometry.as<SolidGeom>() && !e.geometry.as<SplineGeom>()) continue;
        if (!considered(e, doc)) continue;
        const auto f = features(e, doc);
        if (!f || !widenedHolds(f->bounds, tolerance, cursor)) continue;
        auto add = [&](const std::vector<Vec3>& points, Mode mode, SnapKind kind) {
            if (!enabled.contains(mode)) return;
            for (Vec3 p : points) out.push_back({p.xy(), kind, e.id});
        };
        add(f->vertices, Mode::vertex, SnapKind::endpoint);
        add(f->knots, Mode::knot, SnapKind::node);
        add(f->midpoints, Mode::midpoint, SnapKind::midpoint);
        add(f->faceCenters, Mode::faceCenter, SnapKind::center);
        if (enabled.contains(Mode::nearest) && topHit(*f, cursor)) out.push_back({cursor, SnapKind::nearest, e.id});
    }
    std::erase_if(out, [&](const PlanCandidate& c) { return !(c.point.distance(cursor) <= tolerance); });
    return out;
}

std::optional<double> elevation(Vec2 point, const ZorvaDocument& doc, double tolerance) {
    const std::set<Mode> enabled = modes(doc);
    if (enabled.empty()) return std::nullopt;
    std::optional<double> result;
    for (const Entity& e : doc.entities) {
        if (!e.geometry.as<SolidGeom>() && !e.geometry.as<SplineGeom>()) continue;
        if (!considered(e, doc)) continue;
        const auto f = features(e, doc);
        if (!f || !widenedHolds(f->bounds, tolerance, point)) continue;
        auto raise = [&](const std::vector<Vec3>& points, Mode mode) {
            if (!enabled.contains(mode)) return;
            for (Vec3 p : points)
                if (p.xy().distance(point) <= tolerance && (!result || p.z > *result)) result = p.z;
        };
        raise(f->vertices, Mode::vertex);
        raise(f->knots, Mode::knot);
        raise(f->midpoints, Mode::midpoint);
        raise(f->faceCenters, Mode::faceCenter);
        if (!result && enabled.contains(Mode::nearest))
            if (auto top = topHit(*f, point)) result = *top;
    }
    return result;
}

}  // namespace zorva::Snap3D

namespace zorva::DynamicUCS {

Vec3 Face::yAxis() const { return normal.cross(xAxis).normalized(); }
Vec3 Face::toWorld(Vec3 p) const { return origin + vectorToWorld(p); }
Vec3 Face::vectorToWorld(Vec3 v) const { return xAxis * v.x + yAxis() * v.y + normal * v.z; }
Vec3 Face::fromWorld(Vec3 p) const {
    const Vec3 d = p - origin;
    return {d.dot(xAxis), d.dot(yAxis()), d.dot(normal)};
}

std::optional<Vec3> Face::planePoint(Vec2 p) const {
    if (!(std::fabs(normal.z) > 1e-9)) return std::nullopt;
    const double z = origin.z - ((p.x - origin.x) * normal.x + (p.y - origin.y) * normal.y) / normal.z;
    return Vec3{p.x, p.y, z};
}

Face Face::rotatedX(double angle) const {
    Face f = *this;
    if (isHorizontal()) f.xAxis = {std::cos(angle), std::sin(angle), 0};
    return f;
}

bool isOn(const ZorvaDocument& doc) { return doc.variable(variable) == std::optional<std::string>("1"); }

std::optional<Face> face(Vec2 point, const ZorvaDocument& doc) {
    struct Best {
        double height;
        Snap3D::Triangle tri;
        std::int64_t entity;
    };
    std::optional<Best> best;
    for (const Entity& e : doc.entities) {
        if (!e.geometry.as<SolidGeom>()) continue;
        if (auto layer = doc.layer(e.layer); layer && (!layer->visible || layer->frozen)) continue;
        const auto f = Snap3D::features(e, doc);
        if (!f || f->bounds.isEmpty() || !f->bounds.contains(point)) continue;
        double top = -kInfinity;
        for (const auto& t : f->triangles)
            for (Vec3 p : t) top = std::max(top, p.z);
        top = f->triangles.empty() ? 1 : top + 1;
        for (const auto& t : f->triangles)
            if (auto h = Snap3D::hit({point.x, point.y, top}, {0, 0, -1}, t)) {
                const double height = top - *h;
                if (!best || height > best->height) best = Best{height, t, e.id};
            }
    }
    if (!best) return std::nullopt;
    const auto& [a, b, c] = best->tri;
    Vec3 n = (b - a).cross(c - a).normalized();
    if (n.z < 0) n = n * -1.0;
    Vec3 x = Vec3{-n.y, n.x, 0};
    x = x.length() < 1e-9 ? Vec3{1, 0, 0} : x.normalized();
    return Face{{point.x, point.y, best->height}, n, x, best->entity};
}

std::optional<Face> activeFace(Vec2 point, const ZorvaDocument& doc) {
    if (!isOn(doc)) return std::nullopt;
    return face(point, doc);
}

std::optional<double> elevation(Vec2 point, const ZorvaDocument& doc) {
    if (auto f = activeFace(point, doc)) return f->origin.z;
    return std::nullopt;
}

}  // namespace zorva::DynamicUCS
