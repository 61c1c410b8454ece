#include "engine/Render/DrawList.h"

#include "engine/Geometry/GeometryOps.h"
#include "engine/Geometry/PointLists.h"

#include <algorithm>
#include <cmath>

namespace zorva {

DrawEntry::DrawEntry(std::optional<std::int64_t> id_, std::vector<DrawItem> items_)
    : id(id_), items(std::move(items_)), bounds(DrawItems::bounds(items)) {}

void hashAppend(Hasher& h, const DrawOptions& v) {
    hashAppend(h, v.level);
    hashAppend(h, v.showElements);
    hashAppend(h, v.showAnnotations);
    hashAppend(h, v.linetypeScale);
    hashAppend(h, v.forPaper);
    hashAppend(h, v.cutHatches);
    hashAppend(h, v.showCeilings);
    hashAppend(h, v.reflectedCeiling);
}

namespace DrawItems {

namespace {

std::vector<Vec2> imageCorners(const ImageGeom& image) {
    const Transform2D place = Transform2D::translation(image.origin) * Transform2D::rotation(image.rotation, Vec2::zero);
    return {place.apply({0, 0}), place.apply({image.size.x, 0}), place.apply(image.size), place.apply({0, image.size.y})};
}

bool allPointsFinite(const std::vector<Vec2>& points) {
    for (Vec2 p : points)
        if (!p.isFinite()) return false;
    return true;
}

}  // namespace

BBox2 bounds(const DrawItem& item) {
    BBox2 box;
    if (const auto* s = item.asStroke()) {
        for (Vec2 p : s->points) box.add(p);
    } else if (const auto* f = item.asFill()) {
        for (const auto& loop : f->loops)
            for (Vec2 p : loop) box.add(p);
    } else if (const auto* t = item.asText()) {
        for (Vec2 p : GeometryOps::textBoxCorners(t->text, 1)) box.add(p);
    } else if (const auto* i = item.asImage()) {
        for (Vec2 p : imageCorners(i->image)) box.add(p);
    }
    return box;
}

BBox2 bounds(const std::vector<DrawItem>& items) {
    BBox2 box;
    for (const auto& item : items) box.add(bounds(item));
    return box;
}

DrawItem transformed(const DrawItem& item, const Transform2D& t) {
    DrawItem out = item;
    const double scale = t.scaleFactor();
    if (auto* s = out.asStroke()) {
        for (Vec2& p : s->points) p = t.apply(p);
        for (double& d : s->style.dash) d *= scale;
    } else if (auto* f = out.asFill()) {
        for (auto& loop : f->loops)
            for (Vec2& p : loop) p = t.apply(p);
    } else if (auto* x = out.asText()) {
        TextGeom& text = x->text;
        const Vec2 baseline = t.applyVector(Vec2::polar(1, text.rotation));
        text.position = t.apply(text.position);
        text.height *= scale;
        text.width *= scale;
        text.rotation = baseline.angle();
        // A mirrored text would read backwards; keep it readable by turning
        // its baseline half a turn instead, as printed drawings do.
        if (t.isMirroring()) {
            text.rotation += kPi;
            if (text.halign == HAlign::left) text.halign = HAlign::right;
            else if (text.halign == HAlign::right) text.halign = HAlign::left;
        }
    } else if (auto* i = out.asImage()) {
        ImageGeom& image = i->image;
        const Vec2 xAxis = t.applyVector({1, 0});
        image.origin = t.apply(image.origin);
        image.size = image.size * scale;
        image.rotation += xAxis.angle();
    }
    return out;
}

RGBA paperInk(RGBA color) {
    if (color.r >= 0.8 && color.g >= 0.8 && color.b >= 0.8) return RGBA(0, 0, 0, color.a);
    // Light colours chosen to read on a dark screen fade on white paper: they
    // print darkened to a luminance of 0.45, keeping their hue.
    const double luminance = 0.2126 * color.r + 0.7152 * color.g + 0.0722 * color.b;
    if (!(luminance > 0.6)) return color;
    const double k = 0.45 / luminance;
    return RGBA(color.r * k, color.g * k, color.b * k, color.a);
}

bool isFinite(const DrawItem& item) {
    if (const auto* s = item.asStroke()) {
        if (!std::isfinite(s->style.lineweight)) return false;
        for (double d : s->style.dash)
            if (!std::isfinite(d)) return false;
        return allPointsFinite(s->points);
    }
    if (const auto* f = item.asFill()) {
        for (const auto& loop : f->loops)
            if (!allPointsFinite(loop)) return false;
        return true;
    }
    if (const auto* t = item.asText())
        return t->text.position.isFinite() && std::isfinite(t->text.height) && std::isfinite(t->text.rotation) &&
               std::isfinite(t->text.width);
    if (const auto* i = item.asImage())
        return i->image.origin.isFinite() && i->image.size.isFinite() && std::isfinite(i->image.rotation);
    return true;
}

}  // namespace DrawItems

namespace RG {

namespace {

double drawItemSegmentDistance(Vec2 p, const std::vector<Vec2>& points, bool closed) {
    if (points.empty()) return kInfinity;
    if (points.size() == 1) return p.distance(points[0]);
    double best = kInfinity;
    for (std::size_t i = 1; i < points.size(); ++i)
        best = std::min(best, GeometryOps::distance(p, points[i - 1], points[i]));
    if (closed && points.size() > 2) best = std::min(best, GeometryOps::distance(p, points.back(), points.front()));
    return best;
}

}  // namespace

double distance(Vec2 point, const DrawItem& item) {
    if (const auto* s = item.asStroke()) return drawItemSegmentDistance(point, s->points, s->closed);
    auto region = [&](const std::vector<std::vector<Vec2>>& loops) {
        if (insideLoops(point, loops)) return 0.0;
        double best = kInfinity;
        for (const auto& loop : loops) best = std::min(best, drawItemSegmentDistance(point, loop, true));
        return best;
    };
    if (const auto* f = item.asFill()) return region(f->loops);
    if (item.asText() || item.asImage()) {
        const BBox2 box = DrawItems::bounds(item);
        if (box.isEmpty()) return kInfinity;
        if (item.asText()) return region({GeometryOps::textBoxCorners(item.asText()->text, 1)});
        const auto& image = item.asImage()->image;
        const Transform2D place =
            Transform2D::translation(image.origin) * Transform2D::rotation(image.rotation, Vec2::zero);
        return region({{place.apply({0, 0}), place.apply({image.size.x, 0}), place.apply(image.size),
                        place.apply({0, image.size.y})}});
    }
    return kInfinity;
}

}  // namespace RG
}  // namespace zorva
