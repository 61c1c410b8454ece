// Boxes, lengths, areas and centroids. Circles, arcs, bulge segments and
// ellipses use exact formulas; every other kind is measured on its point runs,
// so a measure agrees with what is drawn to within the chord tolerance.

#include "engine/Geometry/GeometryOps.h"
#include "engine/Geometry/GeometryServices.h"
#include "engine/Model/Document.h"
#include "engine/Model/Entity.h"
#include "engine/Model/Solid.h"

#include <cmath>
#include <string>
#include <unordered_map>

namespace zorva::GeometryOps {

namespace {

// A bulge segment's arc: sweep θ = 4·atan|bulge| and radius R for chord c.
struct BulgeSegment {
    double theta = 0;
    double radius = 0;
};

std::optional<BulgeSegment> bulgeSegment(double bulge, double chord) {
    if (!(std::fabs(bulge) > 1e-12 && chord > 1e-9)) return std::nullopt;
    const double theta = 4 * std::atan(std::fabs(bulge));
    return BulgeSegment{theta, chord / (2 * std::sin(theta / 2))};
}

double runLength(const std::vector<PointRun>& runs) {
    double total = 0;
    for (const auto& run : runs)
        for (std::size_t i = 1; i < run.size(); ++i) total += run[i - 1].distance(run[i]);
    return total;
}

// A loop sample with its box, for the many point-in-loop tests of hatch regions.
struct Sample {
    std::vector<Vec2> points;
    BBox2 box;
};

// pointInPolygon, skipping loops that cannot hold the point. Above or below
// the box no edge straddles y, which is exact; right of the box the margin
// covers the rounding of the edge crossing's x.
bool insideSample(Vec2 p, const Sample& s) {
    if (p.y < s.box.min.y || p.y >= s.box.max.y) return false;
    const double slack = 1e-9 * (s.box.width() + std::fabs(s.box.max.x) + 1);
    if (p.x > s.box.max.x + slack) return false;
    return pointInPolygon(p, s.points);
}

}  // namespace

BBox2 bounds(const Geometry& geometry, const ZorvaDocument* doc) {
    BBox2 box;
    if (const auto* dim = geometry.as<DimensionGeom>()) return BBox2(GeometryServices::definitionPoints(*dim));
    if (const auto* circle = geometry.as<CircleGeom>()) {
        // The magnitude keeps a circle stored with a negative radius boxed as it is drawn.
        const double r = std::fabs(circle->radius);
        box.add(circle->center - Vec2(r, r));
        box.add(circle->center + Vec2(r, r));
        return box;
    }
    for (const auto& run : tessellate(geometry, doc, 0))
        for (auto p : run) box.add(p);
    return box;
}

BBox2 bounds(const ZorvaDocument& doc, bool includeElements) {
    // Layer lookups ignore case and are not cheap; drawings use few layers.
    std::unordered_map<std::string, bool> layerCounts;
    auto counts = [&](const std::string& name) {
        auto [it, added] = layerCounts.try_emplace(name, true);
        if (added) {
            const auto layer = doc.layer(name);
            it->second = !layer || (layer->visible && !layer->frozen);
        }
        return it->second;
    };

    BBox2 box;
    for (const Entity& entity : doc.entities) {
        if (!counts(entity.layer)) continue;
        if (auto base = GeometryServices::constructionBasePoint(entity)) {
            box.add(*base);
            continue;
        }
        box.add(bounds(entity.geometry, &doc));
    }
    if (includeElements) {
        std::vector<const BIMElement*> shown;
        for (const BIMElement& element : doc.elements)
            if (counts(element.layer)) shown.push_back(&element);
        box.add(GeometryServices::elementsPlanBounds(doc, shown));
    }
    return box;
}

double length(const Geometry& geometry, const ZorvaDocument* doc) {
    switch (geometry.kind()) {
    case Geometry::Kind::circle: return kTwoPi * std::fabs(geometry.as<CircleGeom>()->radius);
    case Geometry::Kind::arc: {
        const auto& arc = *geometry.as<ArcGeom>();
        return std::fabs(arc.radius) * arc.sweep();
    }
    case Geometry::Kind::ellipse: return ellipseLength(*geometry.as<EllipseGeom>());
    case Geometry::Kind::polyline: return polylineLength(*geometry.as<PolylineGeom>());
    default: return runLength(tessellate(geometry, doc, 0));
    }
}

double polylineLength(const PolylineGeom& polyline) {
    const auto& v = polyline.vertices;
    if (v.size() < 2) return 0;
    double total = 0;
    auto add = [&](const PolyVertex& from, const PolyVertex& to) {
        const double chord = from.p.distance(to.p);
        const auto arc = bulgeSegment(from.bulge, chord);
        total += arc ? arc->theta * arc->radius : chord;
    };
    for (std::size_t i = 1; i < v.size(); ++i) add(v[i - 1], v[i]);
    if (polyline.closed) add(v.back(), v.front());
    return total;
}

double ellipseLength(const EllipseGeom& e) {
    const double a = e.majorAxis.length();
    if (!(a > 1e-9)) return 0;
    const double b = std::fabs(e.ratio) * a;
    if (e.isFull()) {
        const double lambda = 3 * (a - b) * (a - b) / ((a + b) * (a + b));
        return kPi * (a + b) * (1 + lambda / (10 + std::sqrt(4 - lambda)));
    }
    double s = e.end - e.start;
    // Raised by whole turns until positive; not reduced above 2π.
    if (s <= 0) s = std::fmod(s, kTwoPi) + kTwoPi;
    auto f = [&](double t) { return std::sqrt(a * a * std::sin(t) * std::sin(t) + b * b * std::cos(t) * std::cos(t)); };
    constexpr int intervals = 512;
    const double h = s / intervals;
    double sum = f(e.start) + f(e.start + s);
    for (int i = 1; i < intervals; ++i) sum += (i % 2 ? 4 : 2) * f(e.start + i * h);
    return h / 3 * sum;
}

double signedArea(const std::vector<Vec2>& loop) {
    const std::size_t n = loop.size();
    if (n < 3) return 0;
    double twice = 0;
    for (std::size_t i = 0; i < n; ++i) twice += loop[i].cross(loop[(i + 1) % n]);
    return twice / 2;
}

std::optional<CircleGeom> circleFrom3(Vec2 p1, Vec2 p2, Vec2 p3) {
    const double d = 2 * (p1.x * (p2.y - p3.y) + p2.x * (p3.y - p1.y) + p3.x * (p1.y - p2.y));
    if (!(std::fabs(d) > 1e-12)) return std::nullopt;
    const double s1 = p1.lengthSquared(), s2 = p2.lengthSquared(), s3 = p3.lengthSquared();
    const Vec2 c{(s1 * (p2.y - p3.y) + s2 * (p3.y - p1.y) + s3 * (p1.y - p2.y)) / d,
                 (s1 * (p3.x - p2.x) + s2 * (p1.x - p3.x) + s3 * (p2.x - p1.x)) / d};
    return CircleGeom{c, c.distance(p1)};
}

double signedArea(const std::vector<PolyVertex>& loop) {
    const std::size_t n = loop.size();
    if (n < 2) return 0;
    double sum = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const Vec2 a = loop[i].p, b = loop[(i + 1) % n].p;
        sum += a.cross(b) / 2;
        if (const auto arc = bulgeSegment(loop[i].bulge, a.distance(b))) {
            const double segment = arc->radius * arc->radius * (arc->theta - std::sin(arc->theta)) / 2;
            sum += loop[i].bulge > 0 ? segment : -segment;
        }
    }
    return sum;
}

std::optional<double> area(const Geometry& geometry, const ZorvaDocument*) {
    switch (geometry.kind()) {
    case Geometry::Kind::circle: {
        const double r = geometry.as<CircleGeom>()->radius;
        return kPi * r * r;
    }
    case Geometry::Kind::ellipse: {
        const auto& e = *geometry.as<EllipseGeom>();
        if (!e.isFull()) return std::nullopt;
        return kPi * std::fabs(e.ratio) * e.majorAxis.lengthSquared();
    }
    case Geometry::Kind::polyline: {
        const auto& poly = *geometry.as<PolylineGeom>();
        if (!poly.closed) return std::nullopt;
        return std::fabs(signedArea(poly.vertices));
    }
    case Geometry::Kind::spline: {
        const auto& spline = *geometry.as<SplineGeom>();
        if (!spline.closed) return std::nullopt;
        return std::fabs(signedArea(splinePoints(spline, 16)));
    }
    case Geometry::Kind::hatch: {
        const auto& hatch = *geometry.as<HatchGeom>();
        if (hatch.loops.empty()) return std::nullopt;
        double total = 0;
        for (const auto& region : hatchRegions(hatch)) total += region.hole ? -region.area : region.area;
        return total;
    }
    default: return std::nullopt;
    }
}

Vec2 centroid(const std::vector<Vec2>& loop) {
    const std::size_t n = loop.size();
    const double a = signedArea(loop);
    if (n > 2 && std::fabs(a) > 1e-9) {
        Vec2 sum;
        for (std::size_t i = 0; i < n; ++i) {
            const Vec2 p = loop[i], q = loop[(i + 1) % n];
            sum += (p + q) * p.cross(q);
        }
        return sum / (6 * a);
    }
    if (n == 0) return Vec2::zero;
    Vec2 sum;
    for (auto p : loop) sum += p;
    return sum / double(n);
}

Vec2 regionCentroid(const std::vector<Vec2>& outer, const std::vector<std::vector<Vec2>>& holes) {
    const Vec2 c0 = centroid(outer);
    double total = std::fabs(signedArea(outer));
    Vec2 weighted = c0 * total;
    for (const auto& hole : holes) {
        const double a = std::fabs(signedArea(hole));
        total -= a;
        weighted -= centroid(hole) * a;
    }
    return total > 1e-9 ? weighted / total : c0;
}

std::optional<Vec2> curveCentroid(const std::vector<PointRun>& runs) {
    Vec2 weighted, sum;
    double total = 0;
    std::size_t count = 0;
    for (const auto& run : runs) {
        for (std::size_t i = 0; i < run.size(); ++i) {
            sum += run[i];
            ++count;
            if (i == 0) continue;
            const double len = run[i - 1].distance(run[i]);
            weighted += (run[i - 1] + run[i]) * (0.5 * len);
            total += len;
        }
    }
    if (count == 0) return std::nullopt;
    if (total > 1e-9) return weighted / total;
    return sum / double(count);
}

std::vector<HatchRegion> hatchRegions(const HatchGeom& hatch) {
    std::vector<Sample> samples;
    samples.reserve(hatch.loops.size());
    for (const auto& loop : hatch.loops) {
        Sample s{polylinePoints(loop, true), {}};
        s.box = BBox2(s.points);
        samples.push_back(std::move(s));
    }
    std::vector<HatchRegion> regions;
    for (std::size_t i = 0; i < samples.size(); ++i) {
        const auto& points = samples[i].points;
        const double a = signedArea(hatch.loops[i]);
        if (points.size() <= 2 || !(std::fabs(a) > 1e-9)) continue;
        bool hole = false;
        for (std::size_t j = 0; j < samples.size(); ++j)
            if (j != i && samples[j].points.size() > 2 && insideSample(points[0], samples[j])) hole = !hole;
        regions.push_back({std::fabs(a), centroid(points), hole});
    }
    return regions;
}

std::optional<Vec2> centroid(const Geometry& geometry, const ZorvaDocument* doc) {
    auto ofRuns = [&] { return curveCentroid(tessellate(geometry, doc, 0)); };
    auto ofBox = [&]() -> std::optional<Vec2> {
        const BBox2 box = bounds(geometry, doc);
        if (box.isEmpty()) return std::nullopt;
        return box.center();
    };
    switch (geometry.kind()) {
    case Geometry::Kind::point: return *geometry.as<Vec2>();
    case Geometry::Kind::circle: return geometry.as<CircleGeom>()->center;
    case Geometry::Kind::arc: {
        const auto& arc = *geometry.as<ArcGeom>();
        const double s = arc.sweep();
        const double mid = arc.start + s / 2;
        return arc.center + Vec2::polar(2 * arc.radius * std::sin(s / 2) / s, mid);
    }
    case Geometry::Kind::ellipse: {
        const auto& e = *geometry.as<EllipseGeom>();
        if (e.isFull()) return e.center;
        return ofRuns();
    }
    case Geometry::Kind::polyline: {
        const auto& poly = *geometry.as<PolylineGeom>();
        if (poly.closed && poly.vertices.size() >= 3) return regionCentroid(polylinePoints(poly.vertices, true), {});
        return ofRuns();
    }
    case Geometry::Kind::spline: {
        const auto& spline = *geometry.as<SplineGeom>();
        if (spline.closed) return regionCentroid(splinePoints(spline, 16), {});
        return ofRuns();
    }
    case Geometry::Kind::hatch: {
        const auto regions = hatchRegions(*geometry.as<HatchGeom>());
        if (regions.empty()) return std::nullopt;
        Vec2 weighted;
        double total = 0;
        for (const auto& r : regions) {
            const double w = r.hole ? -r.area : r.area;
            weighted += r.centroid * w;
            total += w;
        }
        if (!(std::fabs(total) > 1e-9)) return regions.front().centroid;
        return weighted / total;
    }
    case Geometry::Kind::text:
    case Geometry::Kind::insert:
    case Geometry::Kind::image:
    case Geometry::Kind::table:
    case Geometry::Kind::solid: return ofBox();
    default: return ofRuns();
    }
}

bool isFinite(const Geometry& geometry) {
    auto ok = [](double v) { return std::isfinite(v); };
    auto okPoint = [&](Vec2 p) { return ok(p.x) && ok(p.y); };
    auto okPoints = [&](const std::vector<Vec2>& points) {
        for (Vec2 p : points)
            if (!okPoint(p)) return false;
        return true;
    };
    if (const auto* p = geometry.as<Vec2>()) return okPoint(*p);
    if (const auto* l = geometry.as<LineGeom>()) return okPoint(l->a) && okPoint(l->b);
    if (const auto* c = geometry.as<CircleGeom>()) return okPoint(c->center) && ok(c->radius);
    if (const auto* a = geometry.as<ArcGeom>()) return okPoint(a->center) && ok(a->radius) && ok(a->start) && ok(a->end);
    if (const auto* e = geometry.as<EllipseGeom>())
        return okPoint(e->center) && okPoint(e->majorAxis) && ok(e->ratio) && ok(e->start) && ok(e->end);
    if (const auto* poly = geometry.as<PolylineGeom>()) {
        for (const PolyVertex& v : poly->vertices)
            if (!okPoint(v.p) || !ok(v.bulge)) return false;
        return ok(poly->width);
    }
    if (const auto* s = geometry.as<SplineGeom>()) {
        for (double k : s->knots)
            if (!ok(k)) return false;
        if (s->weights)
            for (double w : *s->weights)
                if (!ok(w)) return false;
        return okPoints(s->controlPoints) && okPoints(s->fitPoints);
    }
    return true;
}

}  // namespace zorva::GeometryOps
