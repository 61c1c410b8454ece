#include "engine/Drafting/AssociativeHatch.h"

#include "engine/Geometry/CommandGeometry.h"
#include "engine/Drafting/NumberInput.h"
#include "engine/Drafting/RegionFinding.h"
#include "engine/Geometry/GeometryOps.h"
#include "engine/Geometry/Modify.h"
#include "engine/Math/Format.h"
#include "engine/Math/Fnv1a.h"
#include "engine/Math/Json.h"
#include "engine/Model/Document.h"

#include <boost/json.hpp>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

namespace zorva::AssociativeHatch {

namespace {

std::string_view trimHatchBlanks(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\n' || s.front() == '\r'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\n' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

bool allFinite(const boost::json::value& v) {
    if (v.is_double()) return std::isfinite(v.get_double());
    if (v.is_array()) return std::all_of(v.get_array().begin(), v.get_array().end(), allFinite);
    if (v.is_object()) {
        for (const auto& member : v.get_object())
            if (!allFinite(member.value())) return false;
    }
    return true;
}

double loopArea(const std::vector<Vec2>& points) {
    return points.size() < 3 ? 0 : std::fabs(GeometryOps::signedArea(points));
}

std::vector<std::int64_t> liveIDs(const std::vector<std::int64_t>& all, const ZorvaDocument& doc) {
    std::vector<std::int64_t> live;
    for (std::int64_t id : all)
        if (doc.entityIndex(id)) live.push_back(id);
    return live;
}

std::string joinedIDs(const std::vector<std::int64_t>& ids) {
    std::string text;
    for (std::size_t i = 0; i < ids.size(); ++i) text += (i ? "," : "") + std::to_string(ids[i]);
    return text;
}

std::optional<Vec2> decodedSeed(const Entity& hatch, const std::vector<std::int64_t>& live, const ZorvaDocument& doc) {
    const auto it = hatch.props.find(std::string(seedProp));
    if (it == hatch.props.end()) return std::nullopt;
    const auto comma = it->second.find(',');
    if (comma == std::string::npos || it->second.find(',', comma + 1) != std::string::npos) return std::nullopt;
    const auto u = InputParser::readDecimal(trimHatchBlanks(std::string_view(it->second).substr(0, comma)));
    const auto v = InputParser::readDecimal(trimHatchBlanks(std::string_view(it->second).substr(comma + 1)));
    const BBox2 box = bounds(live, doc);
    if (!u || !v || box.isEmpty()) return std::nullopt;
    return Vec2{box.min.x + *u * box.width(), box.min.y + *v * box.height()};
}

}  // namespace

std::vector<Vec2> pointLoop(const Loop& loop) {
    std::vector<Vec2> points = GeometryOps::polylinePoints(loop, true);
    if (points.size() > 1 && std::fabs(points.back().x - points.front().x) <= 1e-9 &&
        std::fabs(points.back().y - points.front().y) <= 1e-9)
        points.pop_back();
    return points;
}

bool isAssociative(const Entity& hatch) { return hatch.props.count(std::string(boundaryProp)) > 0; }

std::vector<std::int64_t> ids(const Entity& hatch) {
    std::vector<std::int64_t> out;
    auto it = hatch.props.find(std::string(boundaryProp));
    if (it == hatch.props.end()) return out;
    const std::string& text = it->second;
    std::size_t start = 0;
    while (start <= text.size()) {
        auto end = text.find(',', start);
        if (end == std::string::npos) end = text.size();
        std::string_view part = trimHatchBlanks(std::string_view(text).substr(start, end - start));
        if (!part.empty() && part.front() == '+') part.remove_prefix(1);
        std::int64_t id = 0;
        const auto [ptr, ec] = std::from_chars(part.data(), part.data() + part.size(), id);
        if (!part.empty() && ec == std::errc() && ptr == part.data() + part.size()) out.push_back(id);
        start = end + 1;
    }
    return out;
}

std::string signature(const std::vector<std::int64_t>& boundary, const ZorvaDocument& doc) {
    std::uint64_t hash = fnv1a64("");
    for (std::int64_t id : boundary) {
        const auto index = doc.entityIndex(id);
        std::string bytes = "missing" + std::to_string(id);
        if (index) {
            const boost::json::value json = toJson(doc.entities[*index].geometry);
            if (allFinite(json)) bytes = Json::write(json, {.sortKeys = true});
        }
        hash = fnv1a64(bytes, hash);
    }
    char text[24];
    std::snprintf(text, sizeof text, "%llx", static_cast<unsigned long long>(hash));
    return text;
}

BBox2 bounds(const std::vector<std::int64_t>& boundary, const ZorvaDocument& doc) {
    BBox2 box;
    for (std::int64_t id : boundary) {
        const auto index = doc.entityIndex(id);
        if (!index) continue;
        box.add(GeometryOps::bounds(doc.entities[*index].geometry, &doc));
    }
    return box;
}

std::optional<Vec2> interiorPoint(const HatchGeom& hatch) {
    if (hatch.loops.empty()) return std::nullopt;
    const std::vector<Vec2> outer = CommandHelpers::loopPoints(hatch.loops.front());
    if (outer.size() < 3) return std::nullopt;
    std::vector<std::vector<Vec2>> holes;
    for (std::size_t i = 1; i < hatch.loops.size(); ++i) holes.push_back(pointLoop(hatch.loops[i]));
    const auto accepted = [&](Vec2 p) {
        if (!GeometryOps::pointInPolygon(p, outer)) return false;
        for (const auto& hole : holes)
            if (GeometryOps::pointInPolygon(p, hole)) return false;
        return true;
    };
    const Vec2 centre = GeometryOps::centroid(outer);
    if (accepted(centre)) return centre;
    BBox2 box;
    for (Vec2 p : outer) box.add(p);
    for (int level = 1; level <= 12; ++level) {
        const int n = 2 * level;
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < n; ++j) {
                const Vec2 p{box.min.x + (i + 0.5) * box.width() / n, box.min.y + (j + 0.5) * box.height() / n};
                if (accepted(p)) return p;
            }
    }
    return std::nullopt;
}

void attach(ZorvaDocument& doc, std::int64_t hatch, const std::vector<std::int64_t>& boundary,
            std::optional<Vec2> seed) {
    const auto index = doc.entityIndex(hatch);
    if (!index || boundary.empty()) return;
    const std::string sig = signature(boundary, doc);
    const BBox2 box = bounds(boundary, doc);
    Entity& entity = doc.entities.mut(*index);
    entity.props[std::string(boundaryProp)] = joinedIDs(boundary);
    if (seed) {
        const double u = box.width() > 0 ? (seed->x - box.min.x) / box.width() : 0.5;
        const double v = box.height() > 0 ? (seed->y - box.min.y) / box.height() : 0.5;
        entity.props[std::string(modeProp)] = "pick";
        entity.props[std::string(seedProp)] = fmt(u, 10) + "," + fmt(v, 10);
    } else {
        entity.props[std::string(modeProp)] = "select";
        entity.props.erase(std::string(seedProp));
    }
    entity.props[std::string(sigProp)] = sig;
}

void detach(Entity& hatch) {
    for (std::string_view key : {boundaryProp, modeProp, seedProp, sigProp}) hatch.props.erase(std::string(key));
}

std::vector<Loop> sortLoops(std::vector<Loop> loops) {
    std::vector<std::pair<double, Loop>> keyed;
    for (auto& loop : loops) keyed.emplace_back(loopArea(pointLoop(loop)), std::move(loop));
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    std::vector<Loop> out;
    for (auto& [area, loop] : keyed) out.push_back(std::move(loop));
    return out;
}

Outcome recompute(const Entity& hatch, const ZorvaDocument& doc) {
    const auto* current = hatch.geometry.as<HatchGeom>();
    if (!current) return Keep{};
    const std::vector<std::int64_t> live = liveIDs(ids(hatch), doc);
    if (live.empty()) return Lost{};
    std::vector<Geometry> curves;
    for (std::int64_t id : live) curves.push_back(doc.entities[*doc.entityIndex(id)].geometry);

    std::vector<Loop> loops;
    const auto mode = hatch.props.find(std::string(modeProp));
    if (mode != hatch.props.end() && mode->second == "select") {
        for (const Geometry& g : curves)
            if (auto loop = CommandHelpers::closedLoop(g)) loops.push_back(std::move(*loop));
        if (loops.empty()) {
            for (const Geometry& g : Modify::join(curves))
                if (auto loop = CommandHelpers::closedLoop(g)) loops.push_back(std::move(*loop));
        }
        loops = sortLoops(std::move(loops));
        if (loops.empty()) return Lost{};
    } else {
        std::vector<Vec2> seeds;
        if (const auto seed = decodedSeed(hatch, live, doc)) seeds.push_back(*seed);
        if (const auto inside = interiorPoint(*current)) seeds.push_back(*inside);
        std::optional<RegionFinder::Region> region;
        for (Vec2 seed : seeds) {
            region = RegionFinder::region(seed, curves, &doc);
            if (region) break;
        }
        if (!region) return Lost{};
        loops.push_back(region->outer);
        for (auto& hole : region->holes) loops.push_back(hole);
    }
    HatchGeom next = *current;
    next.loops = std::move(loops);
    if (next == *current) return Keep{};
    return next;
}

bool updateAll(ZorvaDocument& doc) {
    bool changed = false;
    for (std::size_t i = 0; i < doc.entities.size(); ++i) {
        try {
            const Entity& entity = doc.entities[i];
            if (!isAssociative(entity)) continue;
            const std::vector<std::int64_t> boundary = ids(entity);
            const std::string sig = signature(boundary, doc);
            const auto stored = entity.props.find(std::string(sigProp));
            if (stored != entity.props.end() && stored->second == sig) continue;
            changed = true;
            Outcome outcome = recompute(entity, doc);
            if (std::holds_alternative<Lost>(outcome)) {
                detach(doc.entities.mut(i));
                continue;
            }
            if (auto* next = std::get_if<HatchGeom>(&outcome)) doc.entities.mut(i).geometry = Geometry(std::move(*next));
            const std::vector<std::int64_t> live = liveIDs(boundary, doc);
            const std::string liveSig = signature(live, doc);
            Entity& edited = doc.entities.mut(i);
            if (live.size() < boundary.size()) edited.props[std::string(boundaryProp)] = joinedIDs(live);
            edited.props[std::string(sigProp)] = liveSig;
        } catch (...) {
            // An unexpected failure leaves this hatch as it was.
        }
    }
    return changed;
}

std::vector<std::int64_t> boundaryObjects(const std::vector<Loop>& loops, const std::vector<Entity>& candidates,
                                          const ZorvaDocument& doc) {
    std::vector<Vec2> points;
    for (const Loop& loop : loops) {
        const auto p = pointLoop(loop);
        points.insert(points.end(), p.begin(), p.end());
    }
    if (points.empty()) return {};
    BBox2 box;
    for (Vec2 p : points) box.add(p);
    const double tol = std::max(1.0, std::max(box.width(), box.height())) * 1e-6;
    const BBox2 search = box.expanded(tol);
    std::vector<std::int64_t> out;
    for (const Entity& candidate : candidates) {
        const Geometry& g = candidate.geometry;
        using K = Geometry::Kind;
        const K kind = g.kind();
        if (kind != K::line && kind != K::circle && kind != K::arc && kind != K::ellipse && kind != K::polyline &&
            kind != K::spline && kind != K::leader)
            continue;
        BBox2 candidateBox;
        if (const auto* circle = g.as<CircleGeom>()) {
            candidateBox = BBox2(circle->center - Vec2{circle->radius, circle->radius},
                                 circle->center + Vec2{circle->radius, circle->radius});
        } else {
            for (const auto& run : GeometryOps::tessellate(g, &doc, 0))
                for (Vec2 p : run) candidateBox.add(p);
        }
        if (candidateBox.isEmpty() || !candidateBox.intersects(search)) continue;
        for (Vec2 p : points) {
            if (GeometryOps::distance(p, g, &doc) <= tol) {
                out.push_back(candidate.id);
                break;
            }
        }
    }
    return out;
}

}  // namespace zorva::AssociativeHatch
