// Dimension primitives: extension lines, dimension lines or arcs, arrow heads
// and the text, for every kind.
//
// All distances come from the style times its scale (a scale of 0 or less
// counts as 1), except the arrow head itself, which is drawn at the plain
// product arrowSize × scale so that a style of scale 0 draws no heads while
// spacing still reserves room for them. Texts always read left to right or
// upwards: a direction that would turn them upside down is turned by a half
// turn (`readableAngle`), and the text stands on the side its normal points to.

#include "engine/Render/DimensionPrimitives.h"

#include "engine/Geometry/GeometryOps.h"
#include "engine/Geometry/PointLists.h"
#include "engine/Model/Styles.h"
#include "engine/Render/DimensionGaps.h"

#include <algorithm>
#include <cmath>

namespace zorva::DimensionRenderer {

namespace {

// The style's distances in drawing units.
struct Sizes {
    double H = 0;   // text height
    double Eo = 0;  // gap between a measured point and its extension line
    double Ex = 0;  // extension line beyond the dimension line
    double G = 0;   // gap between line and text
    double A = 0;   // arrow length used for spacing and fit
};

Sizes sizesOf(const DimStyle& style) {
    const double s = style.scale > 0 ? style.scale : 1;
    return {style.textHeight * s, style.extensionOffset * s, style.extensionExtend * s, style.textGap * s,
            style.arrowSize * s};
}

// The jog points of the dimension being drawn and the jog mark's height.
struct JogMarks {
    std::optional<Vec2> first;
    double height = 0;
};

JogMarks jogMarksOf(const std::vector<Vec2>& jogPoints, const Sizes& z) {
    JogMarks j;
    if (!jogPoints.empty()) j.first = jogPoints.front();
    j.height = jogHeightFactor * z.H;
    return j;
}

// A dimension line: the plain segment, or the segment with a jog mark.
PointRun dimLine(Vec2 a, Vec2 b, const JogMarks& jog) { return jogLine(a, b, jog.first, jog.height); }

Vec2 unitAt(double angle) { return {std::cos(angle), std::sin(angle)}; }

// The upward direction of a text at this (readable) angle.
Vec2 textNormal(double readable) { return unitAt(readable + kPi / 2); }

bool isTick(ArrowKind kind) { return kind == ArrowKind::tick || kind == ArrowKind::architecturalTick; }

TextGeom makeText(std::string content, Vec2 position, double height, double rotation, HAlign h, VAlign v) {
    TextGeom text;
    text.position = position;
    text.height = height;
    text.rotation = rotation;
    text.content = std::move(content);
    text.style = "Standard";
    text.halign = h;
    text.valign = v;
    text.width = 0;
    return text;
}

// The text on its baseline, centred on `at`, the gap away on the readable side.
TextGeom placeText(const DimensionGeom& dim, const DimStyle& style, const Sizes& z, Vec2 at, double along) {
    const double angle = readableAngle(along);
    return makeText(formatted(dim, style), at + z.G * textNormal(angle), z.H, angle, HAlign::center,
                    VAlign::baseline);
}

// An extension line from near the measured point p to beyond the
// dimension-line point d; only the part beyond d when p lies within the offset.
void extensionLine(Primitives& out, Vec2 p, Vec2 d, const Sizes& z) {
    const Vec2 v = d - p;
    const double length = v.length();
    if (length > z.Eo + 1e-9) {
        const Vec2 u = v / length;
        out.lines.push_back({p + z.Eo * u, d + z.Ex * u});
    } else if (length > 1e-9) {
        out.lines.push_back({d, d + z.Ex * (v / length)});
    }
}

// The measured points, their feet on the dimension line, and its direction.
struct LinearFrame {
    Vec2 d0, d1;
    double span = 0;
    Vec2 D;
};

LinearFrame linearFrame(const DimensionGeom& dim, const std::vector<Vec2>& p, const Sizes& z, Primitives& out) {
    const Vec2 location = p.size() >= 3 ? p[2] : p[1];
    Vec2 w;
    if (dim.kind == DimKind::aligned) {
        const Vec2 chord = p[1] - p[0];
        const double length = chord.length();
        if (length >= 1e-9) w = chord / length;
    } else {
        w = linearDirection(dim);
    }
    if (w.lengthSquared() < 1e-18) w = {1, 0};
    const Vec2 m = w.perp();
    LinearFrame f;
    f.d0 = p[0] + m * (location - p[0]).dot(m);
    f.d1 = p[1] + m * (location - p[1]).dot(m);
    extensionLine(out, p[0], f.d0, z);
    extensionLine(out, p[1], f.d1, z);
    f.span = (f.d1 - f.d0).length();
    f.D = f.span > 1e-12 ? (f.d1 - f.d0) / f.span : w;
    return f;
}

Primitives linearBase(const DimensionGeom& dim, const std::vector<Vec2>& p, const DimStyle& style, const Sizes& z,
                      const JogMarks& jog) {
    Primitives out;
    const auto [d0, d1, span, D] = linearFrame(dim, p, z, out);
    if (isTick(style.arrow)) {
        // The line runs half an arrow length past each tick.
        out.lines.push_back(dimLine(d0 - 0.5 * z.A * D, d1 + 0.5 * z.A * D, jog));
        arrow(out, d0, -D, style, D);
        arrow(out, d1, D, style, D);
    } else if (span < 2.5 * z.A) {
        // Too tight for two heads: they point inwards from outside.
        out.lines.push_back(dimLine(d0 - 1.8 * z.A * D, d1 + 1.8 * z.A * D, jog));
        arrow(out, d0, D, style, D);
        arrow(out, d1, -D, style, D);
    } else {
        out.lines.push_back(dimLine(d0, d1, jog));
        arrow(out, d0, -D, style, D);
        arrow(out, d1, D, style, D);
    }
    out.text = placeText(dim, style, z, (d0 + d1) / 2, D.angle());
    return out;
}

Primitives linearLayout(const DimensionGeom& dim, const std::vector<Vec2>& p, const DimStyle& style,
                        const DimLayout& layout, const Sizes& z, const JogMarks& jog) {
    Primitives out;
    const auto [d0, d1, span, D] = linearFrame(dim, p, z, out);
    std::string content = formatted(dim, style);
    const double T = textWidth(content, z.H) + 2 * z.G;
    const bool tick = isTick(style.arrow);
    FitPlacement fit = fitPlacement(layout.fit, span, T, z.A);
    if (tick) fit.arrowsOutside = false;

    const double b = tick ? 0.5 : (fit.arrowsOutside ? 1.8 : 0);
    const Vec2 a = d0 - b * z.A * D;
    Vec2 e = d1 + b * z.A * D;
    Vec2 C = (d0 + d1) / 2;
    if (fit.textOutside) {
        C = d1 + D * (z.A * (fit.arrowsOutside ? 1.8 : 0.5) + z.G + T / 2);
        e = C + D * (T / 2);  // the line runs on under the text to its far end
    }
    const double angle = readableAngle(D.angle());
    if (layout.textCentered) {
        const double along = (C - a).dot(D);
        const double o = along - T / 2, q = along + T / 2, length = (e - a).dot(D);
        if (o > 1e-9) out.lines.push_back(dimLine(a, a + D * std::min(length, o), jog));
        if (q < length - 1e-9) out.lines.push_back({a + D * std::max(q, 0.0), e});
        out.text = makeText(std::move(content), C, z.H, angle, HAlign::center, VAlign::middle);
    } else {
        out.lines.push_back(dimLine(a, e, jog));
        out.text = makeText(std::move(content), C + z.G * textNormal(angle), z.H, angle, HAlign::center,
                            VAlign::baseline);
    }
    if (fit.arrowsOutside) {
        arrow(out, d0, D, style, D);
        arrow(out, d1, -D, style, D);
    } else {
        arrow(out, d0, -D, style, D);
        arrow(out, d1, D, style, D);
    }
    return out;
}

// Angular and arc-length dimensions: an arc with extension lines along the
// rays and heads pointing away from the arc along its tangent.
Primitives arcBase(const DimensionGeom& dim, const std::vector<Vec2>& p, const DimStyle& style, const Sizes& z) {
    Primitives out;
    const Vec2 c = p[0];
    double start = 0, sweep = 0;
    if (dim.kind == DimKind::angular) {
        const auto sector = angularSector(dim);
        if (!sector) return out;
        start = sector->start;
        sweep = sector->sweep;
    } else {
        if (p.size() < 3) return out;
        start = (p[1] - c).angle();
        sweep = modTurn((p[2] - c).angle() - start);
    }
    if (!(sweep > 1e-9)) return out;

    double R = 0;
    if (p.size() >= 4) R = (p[3] - c).length();
    else if (dim.kind == DimKind::angular) R = 0.6 * std::min((p[1] - c).length(), (p[2] - c).length());
    else R = (p[1] - c).length() + 3 * z.A;  // three arrow lengths outside the measured arc
    if (R < 1e-9) R = 4 * z.A;

    const double ends[2] = {start, start + sweep};
    for (double alpha : ends) {
        auto gap = [&](Vec2 q) { return std::fabs(modTurn((q - c).angle() - alpha + kPi) - kPi); };
        const Vec2 q = gap(p[2]) < gap(p[1]) ? p[2] : p[1];
        const double r = (q - c).length();
        const Vec2 u = unitAt(alpha);
        if (R > r + z.Eo) out.lines.push_back({c + (r + z.Eo) * u, c + (R + z.Ex) * u});
        else if (dim.kind == DimKind::arcLength && R < r - z.Eo)
            out.lines.push_back({c + (r - z.Eo) * u, c + (R - z.Ex) * u});
    }

    const int k = GeometryOps::segments(R, sweep);
    PointRun arc;
    arc.reserve(std::size_t(k) + 1);
    for (int i = 0; i <= k; ++i) arc.push_back(c + R * unitAt(start + double(i) * sweep / double(k)));
    out.lines.push_back(std::move(arc));

    const Vec2 out0 = unitAt(ends[0] - kPi / 2), out1 = unitAt(ends[1] + kPi / 2);
    arrow(out, c + R * unitAt(ends[0]), out0, style, out0);
    arrow(out, c + R * unitAt(ends[1]), out1, style, out1);

    const double mid = start + sweep / 2;
    const Vec2 M = c + R * unitAt(mid);
    const double angle = readableAngle(mid - kPi / 2);
    const Vec2 n = textNormal(angle);
    // Outside the arc either way: a text whose normal points inwards hangs
    // below its baseline by its height.
    const Vec2 at = n.dot(unitAt(mid)) >= 0 ? M + z.G * n : M - (z.G + z.H) * n;
    out.text = makeText(formatted(dim, style), at, z.H, angle, HAlign::center, VAlign::baseline);
    return out;
}

// Radius and diameter: a line through the centre, or a leader to a location
// outside the circle. p1 gives the radius, the location the direction.
Primitives radialBase(const DimensionGeom& dim, const std::vector<Vec2>& p, const DimStyle& style, const Sizes& z,
                      const std::vector<Vec2>& jogPoints) {
    Primitives out;
    const Vec2 c = p[0];
    const double r = (p[1] - c).length();
    if (!(r > 1e-12)) return out;
    Vec2 u = (p[1] - c) / r;
    std::optional<Vec2> location;
    if (p.size() >= 3) {
        location = p[2];
        const double reach = (p[2] - c).length();
        if (reach > 1e-12) u = (p[2] - c) / reach;
    }
    const Vec2 T = c + r * u;
    const double along = u.angle();
    if (dim.kind == DimKind::radius) {
        if (jogPoints.size() >= 2) {
            const Vec2 P = jogged(out, T, u, r, jogPoints[0], jogPoints[1], location, style);
            out.text = placeText(dim, style, z, P, along);
        } else if (location && (*location - c).length() > r + 1e-9) {
            out.lines.push_back({T, *location});
            arrow(out, T, -u, style, -u);
            out.text = placeText(dim, style, z, (T + *location) / 2, along);
        } else {
            out.lines.push_back({c, T});
            arrow(out, T, u, style, u);
            out.text = placeText(dim, style, z, (c + T) / 2, along);
        }
        return out;
    }
    const Vec2 F = c - r * u;
    if (location && (*location - c).length() > r) {
        out.lines.push_back({F, *location});
        arrow(out, T, -u, style, -u);
        arrow(out, F, u, style, u);
        out.text = placeText(dim, style, z, (T + *location) / 2, along);
    } else {
        out.lines.push_back({F, T});
        arrow(out, T, u, style, u);
        arrow(out, F, -u, style, -u);
        out.text = placeText(dim, style, z, c, along);
    }
    return out;
}

// Ordinate: a knee leader from the feature to the leader end, the value
// beyond its end. The origin matters only to the value.
Primitives ordinateBase(const DimensionGeom& dim, const std::vector<Vec2>& p, const DimStyle& style,
                        const Sizes& z) {
    Primitives out;
    const Vec2 F = p[0], E = p[1], delta = E - F;
    double sigma = 1, offset = 0, rotation = 0;
    Vec2 D, K1, K2;
    if (std::fabs(delta.x) > std::fabs(delta.y)) {
        sigma = delta.x >= 0 ? 1 : -1;
        D = {sigma, 0};
        K1 = {F.x + 0.5 * delta.x, F.y};
        K2 = {F.x + 0.75 * delta.x, E.y};
        offset = std::fabs(delta.y);
    } else {
        sigma = delta.y >= 0 ? 1 : -1;
        D = {0, sigma};
        K1 = {F.x, F.y + 0.5 * delta.y};
        K2 = {E.x, F.y + 0.75 * delta.y};
        offset = std::fabs(delta.x);
        rotation = kPi / 2;
    }
    const Vec2 S = F + z.Eo * D;
    if (offset > 1e-9) out.lines.push_back({S, K1, K2, E});
    else out.lines.push_back({S, E});
    out.text = makeText(formatted(dim, style), E + z.G * D, z.H, rotation, sigma > 0 ? HAlign::left : HAlign::right,
                        VAlign::middle);
    return out;
}

// The drawing of a dimension cut to its definition points, without breaks.
Primitives basePrimitives(const DimensionGeom& dim, const DimStyle& style, const std::vector<Vec2>& jogPoints) {
    const auto& p = dim.points;
    if (p.size() < 2) return {};
    const Sizes z = sizesOf(style);
    switch (dim.kind) {
    case DimKind::linear:
    case DimKind::aligned: return linearBase(dim, p, style, z, jogMarksOf(jogPoints, z));
    case DimKind::angular:
    case DimKind::arcLength: return arcBase(dim, p, style, z);
    case DimKind::radius:
    case DimKind::diameter: return radialBase(dim, p, style, z, jogPoints);
    case DimKind::ordinate: return ordinateBase(dim, p, style, z);
    }
    return {};
}

// Breaks cut the lines only: arrow heads and the text stay whole.
Primitives withGapsCut(Primitives drawn, const std::vector<DimBreak>& gaps) {
    if (!gaps.empty()) drawn.lines = clip(drawn.lines, gaps);
    return drawn;
}

}  // namespace

double readableAngle(double angle) {
    double a = modTurn(angle);
    if (kPi / 2 + 1e-9 < a && a <= 3 * kPi / 2 + 1e-9) a = modTurn(a - kPi);
    return a;
}

void arrow(Primitives& into, Vec2 tip, Vec2 dir, const DimStyle& style, Vec2 lineDir) {
    const double S = style.arrowSize * style.scale;
    if (!(S > 0)) return;
    const double length = dir.length();
    if (!(length >= 1e-9)) return;
    const Vec2 u = dir / length;
    const Vec2 q = u.perp();
    const Vec2 base = tip - S * u;
    switch (style.arrow) {
    case ArrowKind::closedFilled: into.arrows.push_back(RG::triangleArrow(tip, u, S)); return;
    case ArrowKind::open: into.lines.push_back({base + 0.27 * S * q, tip, base - 0.27 * S * q}); return;
    case ArrowKind::dot: into.arrows.push_back(RG::circle(tip, 0.25 * S, 16)); return;
    case ArrowKind::tick:
    case ArrowKind::architecturalTick: {
        const double lineLength = lineDir.length();
        const Vec2 v = lineLength >= 1e-9 ? lineDir / lineLength : Vec2::zero;
        // Half the mark, v turned by 45° counter-clockwise.
        const Vec2 w = (S / 2) * std::sqrt(0.5) * Vec2{v.x - v.y, v.x + v.y};
        into.lines.push_back({tip - w, tip + w});
        return;
    }
    case ArrowKind::none: return;
    }
}

Primitives primitives(const DimensionGeom& dimension, const DimStyle& style) {
    return withGapsCut(basePrimitives(withoutBreaks(dimension), style, jogs(dimension)), breaks(dimension));
}

Primitives primitives(const DimensionGeom& dimension, const DimStyle& style, const DimLayout& layout) {
    const bool linearKind = dimension.kind == DimKind::linear || dimension.kind == DimKind::aligned;
    if (!linearKind || layout.isDefault()) return primitives(dimension, style);
    const DimensionGeom cut = withoutBreaks(dimension);
    if (cut.points.size() < 2) return {};
    const Sizes z = sizesOf(style);
    return withGapsCut(linearLayout(cut, cut.points, style, layout, z, jogMarksOf(jogs(dimension), z)),
                       breaks(dimension));
}

}  // namespace zorva::DimensionRenderer
