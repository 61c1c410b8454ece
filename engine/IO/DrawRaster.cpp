// The raster canvas.
//
// Fills are exact-coverage scanlines: each pixel row is sampled `subsamples`
// times; at each sample line the active edges give crossings, the inside spans
// between them add their exact horizontal coverage (weighted 1/s) to a row
// buffer, and the row is composited once its samples are done. Edges join the
// active list in order of their top through a moving index, so a sample line
// looks only at the edges that cross it. Strokes become quadrilaterals (and
// circles at the joins of wide strokes) filled together with the non-zero
// rule, so overlaps at joins are not darkened twice.
//
// Example: the square (0.2, 0.2)–(2.2, 2.2) filled black on white with four
// samples per row covers pixel (0, 0) at three samples (0.375, 0.625, 0.875)
// by 0.8 each, coverage 0.6, so that pixel becomes 102.
//
// Hostile numbers are held in range before they become integers: pixel
// ranges are clamped to the image in floating point, circle point counts and
// dash walks are capped, and colour channels outside 0 to 1 or NaN clamp.

#include "engine/IO/DrawRaster.h"

#include "engine/IO/RasterImage.h"
#include "engine/Math/PathSupport.h"
#include "engine/Math/TextCase.h"
#include "engine/Render/StrokeFont.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <numbers>

namespace zorva {

namespace {

constexpr std::size_t kMaxDashPieces = 200'000;
// Pattern elements a dash walk may pass: a pattern of tiny gaps alone makes no
// pieces, so the piece cap cannot stop it.
constexpr std::size_t kMaxDashSteps = 4 * kMaxDashPieces;
constexpr double kItalicSlant = 0.20943951023931953;  // 12 degrees

double unitChannel(double c) { return c > 0 ? std::min(c, 1.0) : 0.0; }  // NaN gives 0

// Rounds half away from zero into a byte.
std::uint8_t canvasByte(double v) {
    if (!(v > 0)) return 0;
    if (v >= 255) return 255;
    return std::uint8_t(std::floor(v + 0.5));
}

double shoelace(const std::vector<Vec2>& loop) {
    double a = 0;
    for (std::size_t i = 0, n = loop.size(); i < n; ++i) {
        const Vec2 p = loop[i], q = loop[(i + 1) % n];
        a += p.x * q.y - q.x * p.y;
    }
    return a / 2;
}

bool finitePoint(Vec2 p) { return std::isfinite(p.x) && std::isfinite(p.y); }

}  // namespace

DrawRaster::DrawRaster(RGBAImage image_, Vec2 origin_, double scale_)
    : image(std::move(image_)), origin(origin_), scale(scale_) {}

double DrawRaster::width(double lineweight) const {
    double w = lineweight * lineweightScale;
    if (!(w >= minWidth)) w = minWidth;  // NaN too
    return std::min(w, maxWidth);
}

// ---- fills -------------------------------------------------------------------

void DrawRaster::fillPixels(const std::vector<std::vector<Vec2>>& loops, RGBA color, bool evenOdd) {
    std::vector<Edge> edges;
    BBox2 box;
    for (const auto& loop : loops) {
        if (loop.size() < 3) continue;
        for (Vec2 p : loop)
            if (finitePoint(p)) box.add(p);
        for (std::size_t i = 0, n = loop.size(); i < n; ++i) {
            const Vec2 a = loop[i], b = loop[(i + 1) % n];
            // A span too wide to subtract would turn crossings into NaN.
            if (!finitePoint(a) || !finitePoint(b) || a.y == b.y || !std::isfinite(b.x - a.x)) continue;
            edges.push_back(a.y < b.y ? Edge{a.x, a.y, b.x, b.y, 1} : Edge{b.x, b.y, a.x, a.y, -1});
        }
    }
    if (edges.empty()) return;

    // Pixel ranges clamped in floating point, so no huge value becomes an integer.
    const double colLo = std::max(0.0, std::floor(box.min.x)), colHi = std::min(double(image.width - 1), std::ceil(box.max.x));
    const double rowLo = std::max(0.0, std::floor(box.min.y)), rowHi = std::min(double(image.height - 1), std::ceil(box.max.y));
    if (!(colLo <= colHi) || !(rowLo <= rowHi)) return;
    const auto firstCol = std::int64_t(colLo), lastCol = std::int64_t(colHi);

    std::stable_sort(edges.begin(), edges.end(), [](const Edge& a, const Edge& b) { return a.y0 < b.y0; });
    std::vector<double> coverage(std::size_t(lastCol - firstCol + 2), 0.0);
    const std::int64_t s = std::max<std::int64_t>(1, subsamples);
    const double weight = 1.0 / double(s);
    const double alpha = color.a > 0 ? color.a : 0.0;
    const double channels[3] = {unitChannel(color.r), unitChannel(color.g), unitChannel(color.b)};

    std::vector<const Edge*> active;
    std::vector<std::pair<double, int>> crossings;
    std::size_t nextEdge = 0;
    const double span = double(lastCol - firstCol + 1);
    for (auto y = std::int64_t(rowLo); y <= std::int64_t(rowHi); ++y) {
        std::int64_t touchedLo = std::numeric_limits<std::int64_t>::max(), touchedHi = -1;
        for (std::int64_t j = 0; j < s; ++j) {
            const double sy = double(y) + (double(j) + 0.5) / double(s);
            while (nextEdge < edges.size() && edges[nextEdge].y0 <= sy) active.push_back(&edges[nextEdge++]);
            std::erase_if(active, [&](const Edge* e) { return e->y1 <= sy; });
            crossings.clear();
            for (const Edge* e : active)
                crossings.emplace_back(e->x0 + (e->x1 - e->x0) * (sy - e->y0) / (e->y1 - e->y0), e->dir);
            std::stable_sort(crossings.begin(), crossings.end(),
                             [](const auto& a, const auto& b) { return a.first < b.first; });
            int counter = 0;
            for (std::size_t k = 0; k + 1 < crossings.size(); ++k) {
                counter += evenOdd ? 1 : crossings[k].second;
                const bool inside = evenOdd ? (counter % 2) != 0 : counter != 0;
                if (!inside) continue;
                const double a = std::max(crossings[k].first, double(firstCol)) - double(firstCol);
                const double b = std::min(crossings[k + 1].first, double(lastCol + 1)) - double(firstCol);
                if (!(a < b)) continue;
                const double fa = std::floor(a), fb = std::min(std::floor(b), span);
                const auto ia = std::int64_t(fa), ib = std::int64_t(fb);
                if (ia == ib) {
                    coverage[std::size_t(ia)] += (b - a) * weight;
                } else {
                    coverage[std::size_t(ia)] += (fa + 1 - a) * weight;
                    for (std::int64_t c = ia + 1; c < ib; ++c) coverage[std::size_t(c)] += weight;
                    coverage[std::size_t(ib)] += (b - fb) * weight;
                }
                touchedLo = std::min(touchedLo, ia);
                touchedHi = std::max(touchedHi, ib);
            }
        }
        for (std::int64_t c = touchedLo; c <= touchedHi; ++c) {
            const double cov = coverage[std::size_t(c)];
            coverage[std::size_t(c)] = 0;
            if (cov <= 0.002) continue;
            double a = cov < 1 ? cov * alpha : std::min(alpha, 1.0);
            if (cov < 1 ? a <= 0.001 : alpha <= 0.001) continue;
            a = std::min(a, 1.0);
            std::uint8_t* px = image.pixels.data() + 4 * (y * image.width + firstCol + c);
            for (int k = 0; k < 3; ++k) px[k] = canvasByte(255 * channels[k] * a + px[k] * (1 - a));
            px[3] = canvasByte(255 * a + px[3] * (1 - a));
        }
        if (touchedHi >= 0 && std::size_t(touchedHi + 1) < coverage.size()) coverage[std::size_t(touchedHi + 1)] = 0;
    }
}

void DrawRaster::fill(const std::vector<std::vector<Vec2>>& loops, RGBA color) {
    std::vector<std::vector<Vec2>> mapped;
    mapped.reserve(loops.size());
    for (const auto& loop : loops) {
        auto& out = mapped.emplace_back();
        out.reserve(loop.size());
        for (Vec2 p : loop) out.push_back(toPixels(p));
    }
    fillPixels(mapped, color, true);
}

// ---- strokes -----------------------------------------------------------------

std::vector<Vec2> DrawRaster::circle(Vec2 center, double radius) {
    const double wanted = std::floor(2 * radius);
    const int n = wanted >= 48 ? 48 : wanted >= 8 ? int(wanted) : 8;  // NaN gives 8
    std::vector<Vec2> out;
    out.reserve(std::size_t(n));
    for (int k = 0; k < n; ++k) {
        const double angle = 2 * std::numbers::pi * k / n;
        out.push_back(center + Vec2{std::cos(angle), std::sin(angle)} * radius);
    }
    return out;
}

void DrawRaster::strokePixels(const std::vector<Vec2>& points, bool closed, double w, RGBA color) {
    if (points.empty()) return;
    if (points.size() == 1) {
        fillPixels({circle(points[0], std::max(1.5, w) / 2)}, color, false);
        return;
    }
    const double h = w <= 0.5 ? 0.25 : w / 2;
    std::vector<std::vector<Vec2>> polygons;
    const std::size_t n = points.size(), segments = closed ? n : n - 1;
    for (std::size_t i = 0; i < segments; ++i) {
        const Vec2 a = points[i], b = points[(i + 1) % n], d = b - a;
        const double length = d.length();
        if (!(length >= 1e-9)) continue;
        const Vec2 normal = Vec2{-d.y, d.x} / length * h;
        polygons.push_back({a + normal, a - normal, b - normal, b + normal});
    }
    if (w > 2.5) {
        for (std::size_t i = closed ? 0 : 1; i < (closed ? n : n - 1); ++i) polygons.push_back(circle(points[i], h));
    }
    for (auto& polygon : polygons)
        if (shoelace(polygon) < 0) std::reverse(polygon.begin(), polygon.end());
    fillPixels(polygons, color, false);
}

std::vector<std::vector<Vec2>> DrawRaster::dashed(const std::vector<Vec2>& points, bool closed,
                                                  const std::vector<double>& pattern, double dot) {
    if (points.size() < 2) return {};
    double total = 0;
    for (double v : pattern) total += std::fabs(v);
    if (pattern.empty() || !(total > 0)) return {points};
    std::vector<Vec2> path = points;
    if (closed) path.push_back(points.front());

    auto elementLength = [&](std::size_t i) { return pattern[i] == 0 ? dot : std::fabs(pattern[i]); };
    std::vector<std::vector<Vec2>> pieces;
    std::size_t index = 0, steps = 0;
    bool down = pattern[0] >= 0;
    double remaining = elementLength(0);
    std::vector<Vec2> current;
    if (down) current.push_back(path[0]);
    for (std::size_t i = 0; i + 1 < path.size(); ++i) {
        const Vec2 a = path[i], b = path[i + 1];
        const double length = (b - a).length();
        if (!(length >= 1e-12)) continue;
        double pos = 0;
        while (length - pos > remaining) {
            pos += remaining;
            const Vec2 p = a + (b - a) * (pos / length);
            if (down) {
                current.push_back(p);
                if (current.size() >= 2) pieces.push_back(std::move(current));
                current.clear();
            }
            index = (index + 1) % pattern.size();
            down = pattern[index] >= 0;
            remaining = elementLength(index);
            if (down) current.push_back(p);
            if (pieces.size() > kMaxDashPieces || ++steps > kMaxDashSteps) return pieces;
        }
        remaining -= length - pos;
        if (down) current.push_back(b);
    }
    if (down && current.size() >= 2) pieces.push_back(std::move(current));
    return pieces;
}

void DrawRaster::stroke(const std::vector<Vec2>& points, bool closed, const StrokeStyle& style) {
    const double w = width(style.lineweight);
    double patternLength = 0;
    for (double v : style.dash) patternLength += std::fabs(v);
    auto mapped = [&](const std::vector<Vec2>& run) {
        std::vector<Vec2> out;
        out.reserve(run.size());
        for (Vec2 p : run) out.push_back(toPixels(p));
        return out;
    };
    if (!style.dash.empty() && patternLength * scale >= 3) {
        for (const auto& piece : dashed(points, closed, style.dash, std::max(w, 1.0) / scale))
            strokePixels(mapped(piece), false, w, style.color);
        return;
    }
    strokePixels(mapped(points), closed, w, style.color);
}

// ---- text --------------------------------------------------------------------

std::vector<std::pair<Vec2, Vec2>> DrawRaster::decorationLines(const TextGeom& text, double widthFactor,
                                                               bool underline, bool strike) {
    std::vector<std::pair<Vec2, Vec2>> out;
    if (!underline && !strike) return out;
    const double h = text.height, u = h / StrokeFont::capHeight, wf = widthFactor > 0 ? widthFactor : 1;
    const auto lines = StrokeFont::lines(text, wf);
    const double spacing = StrokeFont::lineSpacing * h, n = double(lines.size());
    double first = 0;
    switch (text.valign) {
        case VAlign::baseline: first = 0; break;
        case VAlign::bottom: first = 3 * u + (n - 1) * spacing; break;
        case VAlign::middle: first = ((n - 1) * spacing + h) / 2 - h; break;
        case VAlign::top: first = -h; break;
    }
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].empty()) continue;
        const double baseline = first - double(i) * spacing;
        const double width = StrokeFont::lineWidth(lines[i]) * u * wf;
        const double start = text.halign == HAlign::center ? -width / 2 : text.halign == HAlign::right ? -width : 0;
        auto place = [&](double x, double y) { return text.position + Vec2{x, y}.rotated(text.rotation); };
        if (underline) out.emplace_back(place(start, baseline - 0.2 * h), place(start + width, baseline - 0.2 * h));
        if (strike) out.emplace_back(place(start, baseline + 0.45 * h), place(start + width, baseline + 0.45 * h));
    }
    return out;
}

void DrawRaster::text(const TextGeom& text, RGBA color, const std::optional<RasterTextFormat>& format) {
    if (!(text.height > 0) || text.content.empty()) return;
    const bool bold = format && format->bold, italic = format && format->italic;
    const double factor = bold ? 0.15 : 0.09;
    double oblique = 0, widthFactor = 1;
    for (const TextStyle& style : textStyles) {
        if (!TextCase::equalIgnoringCase(style.name, text.style)) continue;
        oblique = style.effectiveOblique();
        widthFactor = style.widthFactor > 0 ? style.widthFactor : 1;
        break;
    }
    const double H = text.height * scale;
    if (!(H >= 1.5)) {
        // Too small to read: a faint line where the text runs.
        const Vec2 end = text.position + Vec2{std::cos(text.rotation), std::sin(text.rotation)} * (3 * text.height);
        RGBA faint = color;
        faint.a *= 0.35;
        strokePixels({toPixels(text.position), toPixels(end)}, false, std::max(H, 1.0), faint);
        return;
    }
    const double strokeWidth = std::max(factor * H, 1.0);
    for (const auto& run : StrokeFont::strokes(text, widthFactor, oblique + (italic ? kItalicSlant : 0))) {
        std::vector<Vec2> mapped;
        mapped.reserve(run.size());
        for (Vec2 p : run) mapped.push_back(toPixels(p));
        strokePixels(mapped, false, strokeWidth, color);
    }
    if (format && (format->underline || format->strike))
        for (const auto& [a, b] : decorationLines(text, widthFactor, format->underline, format->strike))
            strokePixels({toPixels(a), toPixels(b)}, false, std::max(0.07 * H, 1.0), color);
}

// ---- pictures ----------------------------------------------------------------

void DrawRaster::picture(const ImageGeom& geom) {
    if (!(geom.size.x > 0) || !(geom.size.y > 0)) return;
    const std::string expanded = PathSupport::expandHome(geom.path);
    std::filesystem::path file = expanded;
    if (!PathSupport::isAbsolute(expanded) && imageBase) file = *imageBase / expanded;
    RasterImage source;
    try {
        std::ifstream in(file, std::ios::binary);
        if (!in) return;
        const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        source = RasterImage::decode(bytes);
    } catch (const std::exception&) {
        return;  // a picture that cannot be read is left out, without a message
    }
    if (source.width < 1 || source.height < 1) return;

    const Vec2 ux = Vec2{std::cos(geom.rotation), std::sin(geom.rotation)};
    const Vec2 uy = Vec2{-ux.y, ux.x};
    BBox2 box;
    for (Vec2 corner : {geom.origin, geom.origin + ux * geom.size.x, geom.origin + uy * geom.size.y,
                        geom.origin + ux * geom.size.x + uy * geom.size.y})
        box.add(toPixels(corner));
    const double colLo = std::max(0.0, std::floor(box.min.x)), colHi = std::min(double(image.width - 1), std::ceil(box.max.x));
    const double rowLo = std::max(0.0, std::floor(box.min.y)), rowHi = std::min(double(image.height - 1), std::ceil(box.max.y));
    if (!(colLo <= colHi) || !(rowLo <= rowHi)) return;
    for (auto j = std::int64_t(rowLo); j <= std::int64_t(rowHi); ++j) {
        for (auto i = std::int64_t(colLo); i <= std::int64_t(colHi); ++i) {
            const Vec2 p{origin.x + (double(i) + 0.5) / scale, origin.y - (double(j) + 0.5) / scale};
            const Vec2 rel = (p - geom.origin).rotated(-geom.rotation);
            const double u = rel.x / geom.size.x, v = rel.y / geom.size.y;
            if (!(u >= 0 && u < 1 && v >= 0 && v < 1)) continue;
            const std::int64_t column = std::min(source.width - 1, std::int64_t(u * double(source.width)));
            const std::int64_t row = std::min(source.height - 1, std::int64_t((1 - v) * double(source.height)));
            const std::uint8_t g = source(column, row);
            std::uint8_t* px = image.pixels.data() + 4 * (j * image.width + i);
            px[0] = px[1] = px[2] = g;
            px[3] = 255;
        }
    }
}

// ---- draw lists --------------------------------------------------------------

void DrawRaster::draw(const std::vector<DrawEntry>& entries) {
    for (const DrawEntry& entry : entries) {
        if (entry.items.empty()) continue;
        for (const DrawItem& item : entry.items)
            if (const auto* f = item.asFill()) fill(f->loops, f->color);
        for (const DrawItem& item : entry.items)
            if (const auto* s = item.asStroke()) stroke(s->points, s->closed, s->style);
        std::optional<RasterTextFormat> format;
        if (entry.id)
            if (auto it = textFormats.find(*entry.id); it != textFormats.end()) format = it->second;
        for (const DrawItem& item : entry.items)
            if (const auto* t = item.asText()) text(t->text, t->color, format);
        for (const DrawItem& item : entry.items)
            if (const auto* p = item.asImage()) picture(p->image);
    }
}

}  // namespace zorva
