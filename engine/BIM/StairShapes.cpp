#include "engine/BIM/StairShapes.h"

#include "engine/BIM/Mesh.h"
#include "engine/BIM/MeshHooks.h"
#include "engine/Geometry/GeometryOps.h"
#include "engine/Geometry/PointLists.h"
#include "engine/Model/StairRecords.h"

#include <algorithm>
#include <cmath>

namespace zorva::StairShapes {

namespace {

// Ray from the pivot at angle theta: the position on the outer polyline.
std::optional<double> rayHit(Vec2 pivot, const std::vector<Vec2>& outer, double theta) {
    const Vec2 dir{std::cos(theta), std::sin(theta)};
    std::optional<double> best;
    double bestV = kInfinity;
    for (std::size_t k = 0; k + 1 < outer.size(); ++k) {
        const Vec2 p = outer[k], e = outer[k + 1] - p;
        const double den = dir.cross(e);
        if (!(std::fabs(den) > 1e-12)) continue;
        const Vec2 w = p - pivot;
        const double v = w.cross(e) / den, t = w.cross(dir) / den;
        if (!(v > 1e-9) || t < -1e-9 || t > 1 + 1e-9) continue;
        if (v < bestV) {
            bestV = v;
            best = double(k) + std::clamp(t, 0.0, 1.0);
        }
    }
    return best;
}

Vec2 pointAt(const std::vector<Vec2>& outer, double t) {
    const auto i = std::min<std::size_t>(outer.size() - 2, std::size_t(t));
    return outer[i] + (outer[i + 1] - outer[i]) * (t - double(i));
}

// Arc points around a centre from a0 sweeping `sweep`, the first left out.
std::vector<Vec2> arcAfterStart(Vec2 centre, double radius, double a0, double sweep) {
    const int m = GeometryOps::segments(radius, sweep);
    std::vector<Vec2> out;
    for (int k = 1; k <= m; ++k) out.push_back(centre + Vec2::polar(radius, a0 + sweep * k / m));
    return out;
}

}  // namespace

std::vector<std::vector<Vec2>> fan(Vec2 pivot, const std::vector<Vec2>& outer, std::int64_t count, double a0, double sweep) {
    if (count <= 0 || outer.size() < 2 || std::uint64_t(count) > MeshLimits::loopCap) return {};
    std::vector<double> t{0};
    for (std::int64_t q = 1; q < count; ++q) {
        const auto hit = rayHit(pivot, outer, a0 + double(q) * sweep / double(count));
        if (!hit) return {};
        t.push_back(*hit);
    }
    t.push_back(double(outer.size() - 1));
    std::vector<std::vector<Vec2>> out;
    for (std::int64_t j = 0; j < count; ++j) {
        const double ta = t[std::size_t(j)], tb = t[std::size_t(j) + 1];
        std::vector<Vec2> poly{pivot, pointAt(outer, ta)};
        for (std::size_t i = 0; i < outer.size(); ++i)
            if (double(i) > ta + 1e-9 && double(i) < tb - 1e-9) poly.push_back(outer[i]);
        poly.push_back(pointAt(outer, tb));
        out.push_back(RG::dedupe(poly, true, 1e-9));
    }
    return out;
}

StairLayout layout(const StairGeom& st) {
    if (st.sketchRisers)
        if (const auto& hook = MeshServices::hooks().sketchLayout)
            if (auto sketched = hook(st)) return *sketched;
    StairLayout out;
    const std::int64_t n = std::max<std::int64_t>(st.riserCount - 1, 1);
    if (std::uint64_t(n) > MeshLimits::loopCap) return out;
    const double g = std::max(st.treadDepth, 0.001), w = std::max(st.width, 0.001);
    const Vec2 d{std::cos(st.direction), std::sin(st.direction)};
    const bool right = st.clockwise.value_or(false);
    const double turn = right ? -1 : 1;
    const Vec2 s = right ? Vec2{d.y, -d.x} : Vec2{-d.y, d.x};
    const Vec2 o = st.start;
    auto rect = [&](double a, double b) {
        return std::vector<Vec2>{o + d * a - s * (w / 2), o + d * b - s * (w / 2), o + d * b + s * (w / 2), o + d * a + s * (w / 2)};
    };
    auto tread = [&](std::vector<Vec2> poly, std::int64_t step, bool landing = false, bool winder = false) {
        out.treads.push_back({std::move(poly), step, landing, winder});
    };

    if (st.kind == StairKind::straight) {
        const bool landing = st.landingAt && *st.landingAt >= 2 && *st.landingAt <= n;
        if (!landing) {
            for (std::int64_t i = 1; i <= n; ++i) tread(rect(double(i - 1) * g, double(i) * g), i);
            out.walkLine = {o, o + d * (double(n) * g)};
            out.runs = {{o, d, n, 1}};
            return out;
        }
        const std::int64_t at = *st.landingAt;
        const double l1 = double(at - 1) * g, ld = std::max(st.landingDepth.value_or(w), g);
        const std::int64_t f2 = n - at;
        for (std::int64_t i = 1; i < at; ++i) tread(rect(double(i - 1) * g, double(i) * g), i);
        tread(rect(l1, l1 + ld), at, true);
        for (std::int64_t j = 0; j < f2; ++j) tread(rect(l1 + ld + double(j) * g, l1 + ld + double(j + 1) * g), at + 1 + j);
        out.walkLine = {o, o + d * (l1 + ld + double(f2) * g)};
        out.runs = {{o, d, at - 1, 1}, {o + d * (l1 + ld), d, f2, at + 1}};
        return out;
    }

    if (st.kind == StairKind::spiral) {
        const double r = st.innerRadius ? std::max(*st.innerRadius, 0.001) : (0.15 * st.width >= 100 ? 0.15 * st.width : 100);
        const double outerR = w + r, rw = r + w / 2;
        const double alpha = turn * g / rw;
        const int m = GeometryOps::segments(outerR, alpha);
        for (std::int64_t i = 0; i < n; ++i) {
            const double phi = st.direction + double(i) * alpha;
            std::vector<Vec2> poly{o + Vec2::polar(r, phi)};
            for (int k = 0; k <= m; ++k) poly.push_back(o + Vec2::polar(outerR, phi + k * alpha / m));
            poly.push_back(o + Vec2::polar(r, phi + alpha));
            tread(std::move(poly), i + 1);
        }
        const int mw = GeometryOps::segments(rw, double(n) * alpha);
        for (int k = 0; k <= mw; ++k) out.walkLine.push_back(o + Vec2::polar(rw, st.direction + k * double(n) * alpha / mw));
        return out;
    }

    const bool isL = st.kind == StairKind::lShape;
    std::int64_t winders = 0;
    if (st.winders && *st.winders > 0)
        winders = std::min(std::clamp<std::int64_t>(*st.winders, isL ? 2 : 3, isL ? 6 : 10), n);
    std::int64_t f1 = 0, f2 = 0;
    if (winders > 0) {
        f1 = st.landingAt ? *st.landingAt - 1 : (n - winders) / 2;
        f1 = std::clamp<std::int64_t>(f1, 0, std::max<std::int64_t>(n - winders, 0));
        f2 = n - f1 - winders;
    } else {
        f1 = st.landingAt ? *st.landingAt - 1 : n / 2;
        f1 = std::clamp<std::int64_t>(f1, 0, n - 1);
        if (st.riserCount - 1 < 2) f1 = 0;
        f2 = n - 1 - f1;
    }
    for (std::int64_t i = 1; i <= f1; ++i) tread(rect(double(i - 1) * g, double(i) * g), i);
    out.runs.push_back({o, d, f1, 1});
    const double l1 = double(f1) * g;
    const Vec2 e1 = o + d * l1;
    const std::int64_t second = winders > 0 ? f1 + winders + 1 : f1 + 2;
    const double a0 = std::atan2(-s.y, -s.x);
    auto addWinders = [&](Vec2 pivot, const std::vector<Vec2>& outerLine, double sweep, double radius) {
        const auto polys = fan(pivot, outerLine, winders, a0, sweep);
        for (std::size_t j = 0; j < polys.size(); ++j) tread(polys[j], f1 + 1 + std::int64_t(j), false, true);
        out.walkLine = {o, e1};
        for (Vec2 p : arcAfterStart(pivot, radius, a0, sweep)) out.walkLine.push_back(p);
        out.posts = {pivot};
    };
    if (isL) {
        const Vec2 c = o + d * (l1 + w / 2);
        if (winders > 0) {
            addWinders(e1 + s * (w / 2), {e1 - s * (w / 2), e1 + d * w - s * (w / 2), e1 + d * w + s * (w / 2)},
                       turn * kPi / 2, w / 2);
        } else {
            tread({e1 - s * (w / 2), e1 + d * w - s * (w / 2), e1 + d * w + s * (w / 2), e1 + s * (w / 2)}, f1 + 1, true);
            out.walkLine = {o, c};
        }
        for (std::int64_t j = 0; j < f2; ++j) {
            const double a = w / 2 + double(j) * g, b = a + g;
            tread({o + d * l1 + s * a, o + d * (l1 + w) + s * a, o + d * (l1 + w) + s * b, o + d * l1 + s * b}, second + j);
        }
        out.walkLine.push_back(c + s * (w / 2 + double(f2) * g));
        out.runs.push_back({c + s * (w / 2), s, std::max<std::int64_t>(f2, 0), second});
        return out;
    }
    const double gap = std::min(0.1 * w, 100.0);
    const double ld = std::max(st.landingDepth.value_or(w), g);
    const std::vector<Vec2> zone{e1 - s * (w / 2), e1 + d * ld - s * (w / 2), e1 + d * ld + s * (1.5 * w + gap),
                                 e1 + s * (1.5 * w + gap)};
    if (winders > 0) {
        addWinders(e1 + s * ((w + gap) / 2), zone, turn * kPi, (w + gap) / 2);
    } else {
        tread(zone, f1 + 1, true);
        const Vec2 m = o + d * (l1 + ld / 2);
        out.walkLine = {o, m, m + s * (w + gap)};
    }
    for (std::int64_t j = 0; j < f2; ++j) {
        const double a = l1 - double(j) * g, b = a - g;
        tread({o + d * b + s * (w / 2 + gap), o + d * a + s * (w / 2 + gap), o + d * a + s * (1.5 * w + gap),
               o + d * b + s * (1.5 * w + gap)},
              second + j);
    }
    out.walkLine.push_back(o + d * (l1 - double(f2) * g) + s * (w + gap));
    out.runs.push_back({o + d * l1 + s * (w + gap), d * -1, std::max<std::int64_t>(f2, 0), second});
    return out;
}

std::optional<double> winderWalkGoing(const StairGeom& st) {
    if (!st.winders || *st.winders <= 0) return std::nullopt;
    if (st.kind == StairKind::lShape) return st.width * 0.5 * (kPi / 2) / double(std::clamp<std::int64_t>(*st.winders, 2, 6));
    if (st.kind == StairKind::uShape)
        return (0.5 * st.width + 0.5 * std::min(0.1 * st.width, 100.0)) * kPi / double(std::clamp<std::int64_t>(*st.winders, 3, 10));
    return std::nullopt;
}

}  // namespace zorva::StairShapes
