// Dimension breaks: crossing points of a dimension's drawn lines with other
// objects, turned into breaks after every edit.

#include "engine/Drafting/DimensionBreaks.h"

#include "engine/Geometry/CurveMath.h"
#include "engine/Geometry/GeometryOps.h"
#include "engine/Geometry/Intersections.h"
#include "engine/Math/TextValues.h"
#include "engine/Model/Document.h"
#include "engine/Model/Entity.h"
#include "engine/Render/DimensionGaps.h"
#include "engine/Render/DimensionMeasure.h"
#include "engine/Render/DimensionPrimitives.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <string>

namespace zorva::DimBreaks {

namespace {

double breakScale(const DimStyle& style) { return style.scale > 0 ? style.scale : 1.0; }

// The box a candidate is tested with: a dimension's definition points, a
// circle's square, anything else its tessellation.
BBox2 breakCandidateBox(const Geometry& g, const ZorvaDocument* doc) {
    BBox2 box;
    if (const auto* d = g.as<DimensionGeom>()) {
        const std::size_t n = std::size_t(DimensionRenderer::definitionCount(d->kind));
        for (std::size_t i = 0; i < std::min(n, d->points.size()); ++i) box.add(d->points[i]);
        return box;
    }
    if (const auto* c = g.as<CircleGeom>()) return {c->center - Vec2{c->radius, c->radius}, c->center + Vec2{c->radius, c->radius}};
    for (const PointRun& run : GeometryOps::tessellate(g, doc, 0))
        for (Vec2 p : run) box.add(p);
    return box;
}

bool breaksInAutoMode(Geometry::Kind k) {
    using K = Geometry::Kind;
    return k == K::line || k == K::circle || k == K::arc || k == K::ellipse || k == K::polyline || k == K::spline ||
           k == K::dimension || k == K::insert || k == K::leader;
}

// Ids of a list text: pieces at ",", trimmed of blanks and "#".
std::set<std::int64_t> breakListIds(std::string_view text) {
    std::set<std::int64_t> ids;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find(',', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view piece = text.substr(start, end - start);
        const auto junk = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '#'; };
        while (!piece.empty() && junk(piece.front())) piece.remove_prefix(1);
        while (!piece.empty() && junk(piece.back())) piece.remove_suffix(1);
        bool digits = !piece.empty();
        for (std::size_t i = 0; i < piece.size(); ++i)
            if (!((piece[i] >= '0' && piece[i] <= '9') || (i == 0 && piece.size() > 1 && (piece[i] == '-' || piece[i] == '+'))))
                digits = false;
        if (digits)
            if (const auto n = TextValues::integer(piece)) ids.insert(std::int64_t(*n));
        start = end + 1;
    }
    return ids;
}

}  // namespace

double defaultSize(const DimStyle& style) { return std::max(breakScale(style) * style.arrowSize * 1.5, 1e-6); }

double size(const Entity& entity, const ZorvaDocument& doc) {
    if (const auto it = entity.props.find(std::string(sizeProp)); it != entity.props.end())
        if (const auto v = TextValues::number(it->second); v && *v > 0) return *v;
    if (const auto* d = entity.geometry.as<DimensionGeom>()) return defaultSize(doc.dimStyle(d->style));
    return 1.0;
}

std::vector<Vec2> crossings(const DimensionGeom& dimension, const DimStyle& style, const std::vector<Geometry>& with,
                            const ZorvaDocument* doc) {
    std::vector<Vec2> result;
    const auto drawn = DimensionRenderer::primitives(DimensionRenderer::withoutBreaks(dimension), style);
    BBox2 own;
    for (const PointRun& run : drawn.lines)
        for (Vec2 p : run) own.add(p);
    if (own.isEmpty() || with.empty()) return result;
    const double t = std::max(breakScale(style) * style.arrowSize * 0.01, 1e-9);
    const BBox2 grown = own.expanded(t);
    for (const Geometry& g : with) {
        const BBox2 box = breakCandidateBox(g, doc);
        if (box.isEmpty() || !box.intersects(grown)) continue;
        const std::vector<CurvePath> paths = CurvePath::all(g, doc, 0);
        for (const PointRun& run : drawn.lines) {
            for (std::size_t i = 0; i + 1 < run.size(); ++i) {
                const Vec2 c = run[i], d = run[i + 1];
                if (!((d - c).length() > 1e-12)) continue;
                const auto segment = CurvePath::all(Geometry(LineGeom{c, d}), doc, 0);
                std::vector<Vec2> found;
                for (const CurvePath& a : segment)
                    for (const CurvePath& b : paths)
                        for (const PathHit& hit : CurveMath::intersect(a, b, false, false))
                            if (std::none_of(found.begin(), found.end(), [&](Vec2 q) { return q.isClose(hit.p, 1e-7); }))
                                found.push_back(hit.p);
                for (Vec2 p : found)
                    if (std::none_of(result.begin(), result.end(), [&](Vec2 q) { return q.isClose(p, t); }))
                        result.push_back(p);
            }
        }
    }
    return result;
}

std::optional<Geometry> recompute(const Entity& entity, const ZorvaDocument& doc) {
    const auto* dim = entity.geometry.as<DimensionGeom>();
    const auto it = entity.props.find(std::string(prop));
    if (!dim || it == entity.props.end()) return std::nullopt;
    const std::string mode = TextValues::lower(it->second);
    if (mode == "manual") return std::nullopt;
    const DimStyle& style = doc.dimStyle(dim->style);

    std::vector<Geometry> candidates;
    const auto take = [&](const Entity& e) {
        if (const auto* other = e.geometry.as<DimensionGeom>())
            candidates.emplace_back(DimensionRenderer::withoutBreaks(*other));
        else
            candidates.push_back(e.geometry);
    };
    if (mode == "*" || mode == "auto") {
        for (const Entity& e : doc.entities) {
            if (e.id == entity.id || !breaksInAutoMode(e.geometry.kind())) continue;
            if (const auto layer = doc.layer(e.layer); layer && (!layer->visible || layer->frozen)) continue;
            take(e);
        }
    } else {
        const std::set<std::int64_t> ids = breakListIds(it->second);
        for (const Entity& e : doc.entities)
            if (e.id != entity.id && ids.count(e.id)) take(e);
    }

    const double radius = size(entity, doc) * 0.5;
    std::vector<DimensionRenderer::DimBreak> gaps;
    for (Vec2 p : crossings(*dim, style, candidates, &doc)) gaps.push_back({p, radius});
    DimensionGeom broken = DimensionRenderer::withBreaks(*dim, gaps, style);
    if (broken == *dim) return std::nullopt;
    return Geometry(std::move(broken));
}

bool updateAll(ZorvaDocument& doc) {
    bool changed = false;
    for (std::size_t i = 0; i < doc.entities.size(); ++i) {
        if (!doc.entities[i].props.count(std::string(prop))) continue;
        auto result = recompute(doc.entities[i], doc);
        if (!result) continue;
        Entity e = doc.entities[i];
        e.geometry = std::move(*result);
        doc.entities.set(i, std::move(e));
        changed = true;
    }
    return changed;
}

void remove(Entity& entity) {
    entity.props.erase(std::string(prop));
    entity.props.erase(std::string(sizeProp));
    if (const auto* d = entity.geometry.as<DimensionGeom>()) entity.geometry = DimensionRenderer::withoutGaps(*d);
}

DimensionGeom addManual(const DimensionGeom& dimension, Vec2 from, Vec2 to, const DimStyle& style) {
    auto gaps = DimensionRenderer::breaks(dimension);
    gaps.push_back({(from + to) * 0.5, std::max((to - from).length() * 0.5, 1e-9)});
    return DimensionRenderer::withBreaks(dimension, gaps, style);
}

}  // namespace zorva::DimBreaks
