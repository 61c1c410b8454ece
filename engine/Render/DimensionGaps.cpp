// Breaks, gaps and jogs of dimensions: their encoding in the points, the
// clipping of lines at breaks, the jog mark on dimension lines and the jogged
// radius leader. See DimensionGaps.h for the encoding.

#include "engine/Render/DimensionGaps.h"

#include "engine/Math/Hash.h"
#include "engine/Model/Styles.h"
#include "engine/Render/DimensionMeasure.h"
#include "engine/Render/DimensionPrimitives.h"

#include <algorithm>
#include <cmath>

namespace zorva {

void hashAppend(Hasher& h, const DimensionRenderer::DimBreak& v) {
    hashAppend(h, v.center);
    hashAppend(h, v.radius);
}

namespace DimensionRenderer {

namespace {

// Visits the extra pairs after the definition points: (a, b) with b == a a
// jog, further apart than 1e-12 a break.
template <typename Visit>
void forExtraPairs(const DimensionGeom& dim, Visit&& visit) {
    const std::size_t n = std::size_t(definitionCount(dim.kind));
    const auto& p = dim.points;
    for (std::size_t i = n; i + 1 < p.size(); i += 2) visit(p[i], p[i + 1]);
}

void appendJogPairs(DimensionGeom& d, const std::vector<Vec2>& jogPoints) {
    for (Vec2 j : jogPoints) {
        d.points.push_back(j);
        d.points.push_back(j);
    }
}

void appendBreakPairs(DimensionGeom& d, const std::vector<DimBreak>& gaps) {
    for (const DimBreak& b : gaps) {
        d.points.push_back(b.center);
        d.points.push_back(b.center + Vec2{b.radius, 0});
    }
}

double gapsArrowLength(const DimStyle& style) { return style.arrowSize * (style.scale > 0 ? style.scale : 1); }

}  // namespace

std::vector<DimBreak> breaks(const DimensionGeom& dimension) {
    std::vector<DimBreak> out;
    forExtraPairs(dimension, [&](Vec2 a, Vec2 b) {
        const double r = (a - b).length();
        if (r > 1e-12) out.push_back({a, r});
    });
    return out;
}

std::vector<Vec2> jogs(const DimensionGeom& dimension) {
    std::vector<Vec2> out;
    forExtraPairs(dimension, [&](Vec2 a, Vec2 b) {
        if (a.x == b.x && a.y == b.y) out.push_back(a);
    });
    return out;
}

DimensionGeom withoutBreaks(const DimensionGeom& dimension) {
    DimensionGeom d = dimension;
    d.points = definitionPoints(dimension);
    return d;
}

DimensionGeom withoutGaps(const DimensionGeom& dimension) {
    const std::vector<Vec2> jogPoints = jogs(dimension);
    DimensionGeom d = withoutBreaks(dimension);
    if (jogPoints.empty()) return d;
    const std::size_t n = std::size_t(definitionCount(d.kind));
    while (d.points.size() < n) d.points.push_back(d.points.empty() ? Vec2{0, 0} : d.points.back());
    appendJogPairs(d, jogPoints);
    return d;
}

DimensionGeom padded(const DimensionGeom& dimension, const DimStyle& style) {
    DimensionGeom d = withoutBreaks(dimension);
    const std::size_t n = std::size_t(definitionCount(d.kind));
    auto& p = d.points;
    if (p.size() < 2 || p.size() >= n) return d;
    const double A = gapsArrowLength(style);
    switch (d.kind) {
    case DimKind::angular:
        if (p.size() == 3)
            if (const auto sector = angularSector(d)) {
                const Vec2 c = p[0];
                double R = 0.6 * std::min((p[1] - c).length(), (p[2] - c).length());
                if (R < 1e-9) R = 4 * A;
                const double mu = sector->start + sector->sweep / 2;
                p.push_back(c + R * Vec2{std::cos(mu), std::sin(mu)});
            }
        return d;
    case DimKind::arcLength:
        if (p.size() == 3) {
            const Vec2 c = p[0];
            const double start = (p[1] - c).angle();
            const double sweep = modTurn((p[2] - c).angle() - start);
            double R = (p[1] - c).length() + 3 * A;
            if (R < 1e-9) R = 4 * A;
            const double mu = start + sweep / 2;
            p.push_back(c + R * Vec2{std::cos(mu), std::sin(mu)});
        }
        return d;
    case DimKind::ordinate: p.push_back({0, 0}); break;
    default: p.push_back(p[1]); break;
    }
    while (p.size() < n) p.push_back(p.back());
    return d;
}

DimensionGeom withBreaks(const DimensionGeom& dimension, const std::vector<DimBreak>& gaps, const DimStyle& style) {
    if (gaps.empty()) return withoutGaps(dimension);
    const std::vector<Vec2> jogPoints = jogs(dimension);
    DimensionGeom d = padded(dimension, style);
    if (d.points.size() != std::size_t(definitionCount(d.kind))) return withoutBreaks(dimension);
    appendBreakPairs(d, gaps);
    appendJogPairs(d, jogPoints);
    return d;
}

DimensionGeom withJogs(const DimensionGeom& dimension, const std::vector<Vec2>& jogPoints, const DimStyle& style) {
    DimensionGeom d = padded(dimension, style);
    if (d.points.size() != std::size_t(definitionCount(d.kind))) return withoutBreaks(dimension);
    appendBreakPairs(d, breaks(dimension));
    appendJogPairs(d, jogPoints);
    return d;
}

std::vector<PointRun> clip(const std::vector<PointRun>& lines, const std::vector<DimBreak>& gaps) {
    if (gaps.empty()) return lines;
    std::vector<PointRun> result;
    struct Interval {
        double t0, t1;
    };
    std::vector<Interval> cuts;
    for (const PointRun& line : lines) {
        if (line.size() < 2) {
            result.push_back(line);
            continue;
        }
        PointRun piece;
        auto finish = [&] {
            if (piece.size() >= 2) result.push_back(std::move(piece));
            piece.clear();
        };
        for (std::size_t i = 0; i + 1 < line.size(); ++i) {
            const Vec2 a = line[i], b = line[i + 1], d = b - a;
            cuts.clear();
            const double A2 = d.lengthSquared();
            if (A2 > 1e-24)
                for (const DimBreak& g : gaps) {
                    const Vec2 ak = a - g.center;
                    const double B = 2 * d.dot(ak), C = ak.lengthSquared() - g.radius * g.radius;
                    const double disc = B * B - 4 * A2 * C;
                    if (!(disc > 0)) continue;
                    const double root = std::sqrt(disc);
                    const double t0 = std::max((-B - root) / (2 * A2), 0.0);
                    const double t1 = std::min((-B + root) / (2 * A2), 1.0);
                    if (t1 > t0) cuts.push_back({t0, t1});
                }
            if (cuts.empty()) {
                if (piece.empty()) piece.push_back(a);
                piece.push_back(b);
                continue;
            }
            std::sort(cuts.begin(), cuts.end(), [](const Interval& x, const Interval& y) { return x.t0 < y.t0; });
            std::vector<Interval> merged;
            for (const Interval& c : cuts) {
                if (!merged.empty() && c.t0 <= merged.back().t1) merged.back().t1 = std::max(merged.back().t1, c.t1);
                else merged.push_back(c);
            }
            double f = 0;
            for (const Interval& c : merged) {
                if (c.t0 > f + 1e-12) {
                    if (piece.empty()) piece.push_back(a + f * d);
                    piece.push_back(a + c.t0 * d);
                }
                finish();
                f = c.t1;
            }
            if (f < 1 - 1e-12) piece = {a + f * d, b};
        }
        finish();
    }
    return result;
}

PointRun jogLine(Vec2 a, Vec2 b, std::optional<Vec2> jog, double height) {
    const double L = (b - a).length();
    if (!jog || !(L > 1e-12) || !(height > 1e-12)) return {a, b};
    const Vec2 u = (b - a) / L, q = u.perp();
    const double m = std::min(L / 2, height / 4);
    const double t = std::min(std::max((*jog - a).dot(u), m), L - m);
    const Vec2 g = a + t * u;
    return {a, g - m * u, g + (height / 2) * q, g - (height / 2) * q, g + m * u, b};
}

Vec2 jogged(DimensionPrimitives& into, Vec2 tip, Vec2 w, double /*radius*/, Vec2 centerOverride, Vec2 jog,
            std::optional<Vec2> location, const DimStyle& style) {
    const Vec2 T = tip, O = centerOverride;
    const double e = (O - T).dot(w), j = (jog - T).dot(w);
    const double f = e > 0 ? std::min(std::max(j, 0.0), e) : std::min(std::max(j, e), 0.0);
    const Vec2 J1 = T + f * w;
    const double h = w.x * (O.y - T.y) - w.y * (O.x - T.x);
    double k = std::fabs(h) / std::tan(jogAngle);
    if (e <= 0) k = -k;
    const Vec2 J2 = J1 + k * w + h * w.perp();
    Vec2 B = T;
    bool outside = false;
    if (location) {
        const double l = (*location - T).dot(w);
        if (l > 1e-9) {
            B = T + l * w;
            outside = true;
        }
    }
    arrow(into, T, outside ? -w : w, style, w);
    into.lines.push_back({B, J1, J2, O});
    return outside ? (T + B) / 2 : (T + J1) / 2;
}

}  // namespace DimensionRenderer
}  // namespace zorva
