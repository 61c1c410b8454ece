// WALLBYLINES (drafting curves become chained walls) and WALLJOIN (wall
// ends that nearly meet are moved to one corner).

#include "engine/Commands/WallCommands.h"

#include "engine/BIM/CurveWalls.h"
#include "engine/Commands/ArchitectureCommands.h"
#include "engine/Commands/PickHelpers.h"
#include "engine/Commands/PromptHelpers.h"
#include "engine/Commands/WallCommandSupport.h"
#include "engine/Geometry/EntityLoops.h"
#include "engine/Model/ProjectInfo.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <unordered_map>

namespace zorva::WallCommands {

namespace {

// ---- walls from curves ------------------------------------------------------------

// The vertices of a source curve and whether they close; none for
// geometry a wall cannot follow.
std::optional<EntityLoops::PolylineVertices> curveWallVertices(const Geometry& g, const ZorvaDocument& doc, double tolerance) {
    if (auto chain = CurveWalls::chain(g, doc, tolerance)) {
        EntityLoops::PolylineVertices out{std::move(*chain), false};
        if (out.vertices.size() >= 3 && out.vertices.back().p.distance(out.vertices.front().p) < 1e-6) {
            out.vertices.pop_back();
            out.closed = true;
        }
        return out;
    }
    if (g.kind() == Geometry::Kind::ellipse || g.kind() == Geometry::Kind::spline) return std::nullopt;
    return EntityLoops::polylineVertices(g);
}

}  // namespace

double curveTolerance(const ZorvaDocument& doc, double thickness) {
    return std::max(thickness * 0.01, 1 / mm(doc.units));
}

int wallsFromCurves(ZorvaDocument& doc, const std::vector<std::int64_t>& ids, const WallsFromCurves& options,
                    std::set<std::int64_t>* sources) {
    const double tolerance = curveTolerance(doc, options.thickness);
    int count = 0;
    for (std::int64_t sourceID : ids) {
        const auto at = doc.entityIndex(sourceID);
        if (!at) continue;
        const Geometry source = doc.entities[*at].geometry;
        const auto vertices = curveWallVertices(source, doc, tolerance);
        if (!vertices || vertices->vertices.empty()) continue;
        const auto& v = vertices->vertices;
        const std::size_t n = vertices->closed ? v.size() : v.size() - 1;
        std::optional<std::size_t> previous;  // element index of the source's last wall
        for (std::size_t j = 0; j < n; ++j) {
            const Vec2 a = v[j].p;
            const Vec2 b = v[(j + 1) % v.size()].p;
            if (!(a.distance(b) > 1e-6)) continue;
            WallGeom w;
            w.start = a;
            w.end = b;
            w.thickness = options.thickness;
            w.height = options.height;
            w.justification = options.justification;
            w.bulge = v[j].bulge;
            const std::int64_t id = doc.addElement(BIMGeometry(std::move(w)), std::nullopt, std::string("A-WALL"),
                                                   std::string("Plaster"));
            const std::size_t index = doc.elements.size() - 1;
            if (previous) {
                const std::int64_t previousID = doc.elements[*previous].id;
                doc.elements.mut(*previous).props["joinEnd"] = std::to_string(id);
                doc.elements.mut(index).props["joinStart"] = std::to_string(previousID);
            }
            previous = index;
            ++count;
            if (sources) sources->insert(sourceID);
        }
    }
    return count;
}

Task<void> wallByLines(Editor& ed) {
    Task<std::vector<std::int64_t>> select = PickHelpers::getEntitySelection(ed, "Select lines, arcs or polylines");
    const std::vector<std::int64_t> ids = co_await std::move(select);
    if (ids.empty()) co_return;
    WallsFromCurves options;
    Task<double> askThickness =
        PromptHelpers::getPositive(ed, "Specify wall thickness", std::nullopt, ed.settings.wallThickness, false);
    options.thickness = co_await std::move(askThickness);
    Task<double> askHeight = PromptHelpers::getPositive(ed, "Specify wall height", std::nullopt, ed.settings.wallHeight, false);
    options.height = co_await std::move(askHeight);
    Task<std::optional<std::string>> askJustify =
        ed.getKeyword("Justification (line is the wall's)", {"Center", "Left", "Right"}, std::string("Center"));
    const std::string justify = (co_await std::move(askJustify)).value_or("Center");
    options.justification = justify == "Left" ? WallJustification::left
                            : justify == "Right" ? WallJustification::right
                                                 : WallJustification::center;
    Task<std::optional<std::string>> askDelete = ed.getKeyword("Delete source objects?", {"Yes", "No"}, std::string("No"));
    const bool deleteSources = (co_await std::move(askDelete)).value_or("No") == "Yes";

    // Built on a copy and stored once: a long polyline would otherwise
    // store the whole document once per segment.
    ZorvaDocument doc = ed.doc();
    std::set<std::int64_t> sources;
    const int count = wallsFromCurves(doc, ids, options, &sources);
    if (deleteSources) doc.remove(sources);
    if (count > 0 || deleteSources) ed.setDoc(std::move(doc));
    ed.setSelection({});
    ed.print(std::to_string(count) + " wall(s) created.");
}

// ---- wall join clean-up ------------------------------------------------------------

namespace {

// One pair of walls, ends moved on the copies; true when both are to be
// stored.
bool joinWallPair(WallGeom& a, WallGeom& b) {
    const double reach = 1.5 * std::max(a.thickness, b.thickness);
    // A thickness that is not a positive number has no reach (a NaN would
    // otherwise join every end to every other).
    if (!(reach > 0) || !std::isfinite(reach)) return false;
    const Vec2 d1 = a.end - a.start;
    const Vec2 d2 = b.end - b.start;
    const auto cross = [](Vec2 u, Vec2 v) { return u.x * v.y - u.y * v.x; };
    const double c = cross(d1, d2);
    const bool parallel = std::abs(c) < 1e-12;
    Vec2 x;
    if (!parallel) x = a.start + d1 * (cross(b.start - a.start, d2) / c);
    const auto same = [](Vec2 p, Vec2 q) { return std::abs(p.x - q.x) <= 1e-6 && std::abs(p.y - q.y) <= 1e-6; };
    bool changed = false;
    Vec2* endsOfA[] = {&a.start, &a.start, &a.end, &a.end};
    Vec2* endsOfB[] = {&b.start, &b.end, &b.start, &b.end};
    for (int i = 0; i < 4; ++i) {
        Vec2& p = *endsOfA[i];
        Vec2& q = *endsOfB[i];
        if (!(p.distance(q) <= reach)) continue;  // apart, or not a number
        if (same(p, q) && (parallel || same(p, x))) continue;
        const Vec2 target = !parallel && p.distance(x) <= 2 * reach ? x : (p + q) * 0.5;
        p = target;
        q = target;
        changed = true;
    }
    return changed && a.start.distance(a.end) > 1e-6 && b.start.distance(b.end) > 1e-6;
}

// The straight walls of the list, first occurrence of each id, with their
// element index; arc walls and other ids take no part.
struct JoinWalls {
    std::vector<std::size_t> index;
    std::vector<WallGeom> geometry;
};

JoinWalls joinCandidates(const ZorvaDocument& doc, const std::vector<std::int64_t>& ids) {
    JoinWalls out;
    std::set<std::int64_t> seen;
    for (std::int64_t id : ids) {
        if (!seen.insert(id).second) continue;
        const auto i = doc.elementIndex(id);
        if (!i) continue;
        const auto* w = std::get_if<WallGeom>(&doc.elements[*i].geometry.value);
        if (!w || !(std::abs(w->bulge) < 1e-9)) continue;
        out.index.push_back(*i);
        out.geometry.push_back(*w);
    }
    return out;
}

void storeJoinedWalls(ZorvaDocument& doc, const JoinWalls& walls, const std::vector<bool>& moved) {
    for (std::size_t i = 0; i < walls.index.size(); ++i)
        if (moved[i]) std::get<WallGeom>(doc.elements.mut(walls.index[i]).geometry.value) = walls.geometry[i];
}

// Wall ends bucketed in square cells as wide as the longest reach, so the
// ends within reach of a point lie in its cell and the eight around it.
class WallEndGrid {
public:
    explicit WallEndGrid(double cell) : cell_(cell) {}

    void insert(std::size_t wall, int end, Vec2 p) {
        if (auto key = keyOf(p)) cells_[*key].push_back(wall * 2 + std::size_t(end));
    }
    void erase(std::size_t wall, int end, Vec2 p) {
        auto key = keyOf(p);
        if (!key) return;
        auto it = cells_.find(*key);
        if (it == cells_.end()) return;
        auto& entries = it->second;
        const std::size_t code = wall * 2 + std::size_t(end);
        for (auto& e : entries)
            if (e == code) {
                e = entries.back();
                entries.pop_back();
                break;
            }
    }
    template <class Visit>
    void near(Vec2 p, Visit visit) const {
        const auto base = cellOf(p);
        if (!base) return;
        for (std::int64_t dx = -1; dx <= 1; ++dx)
            for (std::int64_t dy = -1; dy <= 1; ++dy) {
                auto it = cells_.find(pack(base->first + dx, base->second + dy));
                if (it == cells_.end()) continue;
                for (std::size_t code : it->second) visit(code / 2);
            }
    }

private:
    static constexpr std::int64_t kCellLimit = std::int64_t(1) << 30;
    // Huge coordinates share the outermost cells: never fewer candidates.
    static std::int64_t clampedCell(double v) {
        if (v < -double(kCellLimit)) return -kCellLimit;
        if (v > double(kCellLimit)) return kCellLimit;
        return std::int64_t(std::floor(v));
    }
    std::optional<std::pair<std::int64_t, std::int64_t>> cellOf(Vec2 p) const {
        if (!std::isfinite(p.x) || !std::isfinite(p.y)) return std::nullopt;
        return std::pair{clampedCell(p.x / cell_), clampedCell(p.y / cell_)};
    }
    static std::uint64_t pack(std::int64_t x, std::int64_t y) {
        return (std::uint64_t(x + 2 * kCellLimit) << 32) | std::uint64_t(y + 2 * kCellLimit);
    }
    std::optional<std::uint64_t> keyOf(Vec2 p) const {
        auto c = cellOf(p);
        if (!c) return std::nullopt;
        return pack(c->first, c->second);
    }

    double cell_;
    std::unordered_map<std::uint64_t, std::vector<std::size_t>> cells_;
};

}  // namespace

int joinEndsAllPairs(ZorvaDocument& doc, const std::vector<std::int64_t>& ids) {
    JoinWalls walls = joinCandidates(doc, ids);
    std::vector<bool> moved(walls.geometry.size(), false);
    int count = 0;
    for (std::size_t i = 0; i < walls.geometry.size(); ++i)
        for (std::size_t k = i + 1; k < walls.geometry.size(); ++k) {
            WallGeom a = walls.geometry[i];
            WallGeom b = walls.geometry[k];
            if (!joinWallPair(a, b)) continue;
            walls.geometry[i] = std::move(a);
            walls.geometry[k] = std::move(b);
            moved[i] = moved[k] = true;
            ++count;
        }
    storeJoinedWalls(doc, walls, moved);
    return count;
}

int joinEnds(ZorvaDocument& doc, const std::vector<std::int64_t>& ids) {
    JoinWalls walls = joinCandidates(doc, ids);
    const std::size_t n = walls.geometry.size();
    double longest = 0;
    for (const auto& w : walls.geometry)
        if (std::isfinite(w.thickness)) longest = std::max(longest, 1.5 * w.thickness);
    if (!(longest > 0)) return 0;
    // A little wider than the reach, so rounding in the cell division never
    // puts two ends within reach two cells apart.
    WallEndGrid grid(longest * (1 + 1e-6));
    for (std::size_t i = 0; i < n; ++i) {
        grid.insert(i, 0, walls.geometry[i].start);
        grid.insert(i, 1, walls.geometry[i].end);
    }
    std::vector<bool> moved(n, false);
    int count = 0;
    for (std::size_t i = 0; i < n; ++i) {
        // Pairs (i, k) in ascending k, as the all-pairs walk takes them; a
        // pair whose ends are all farther apart than any reach changes
        // nothing, so only walls with an end near one of i's ends are tried.
        std::set<std::size_t> pending;
        std::size_t after = i;
        const auto gather = [&] {
            const auto add = [&](std::size_t k) {
                if (k > after) pending.insert(k);
            };
            grid.near(walls.geometry[i].start, add);
            grid.near(walls.geometry[i].end, add);
        };
        gather();
        while (!pending.empty()) {
            const std::size_t k = *pending.begin();
            pending.erase(pending.begin());
            after = k;
            WallGeom a = walls.geometry[i];
            WallGeom b = walls.geometry[k];
            if (!joinWallPair(a, b)) continue;
            grid.erase(i, 0, walls.geometry[i].start);
            grid.erase(i, 1, walls.geometry[i].end);
            grid.erase(k, 0, walls.geometry[k].start);
            grid.erase(k, 1, walls.geometry[k].end);
            walls.geometry[i] = std::move(a);
            walls.geometry[k] = std::move(b);
            grid.insert(i, 0, walls.geometry[i].start);
            grid.insert(i, 1, walls.geometry[i].end);
            grid.insert(k, 0, walls.geometry[k].start);
            grid.insert(k, 1, walls.geometry[k].end);
            moved[i] = moved[k] = true;
            ++count;
            gather();  // i's ends moved: walls near them now join in
        }
    }
    storeJoinedWalls(doc, walls, moved);
    return count;
}

Task<void> wallJoin(Editor& ed) {
    auto isWall = [](const BIMGeometry& g) { return g.kind() == BIMGeometry::Case::wall; };
    Task<std::vector<std::int64_t>> select =
        ArchitectureCommands::elements(ed, "Select walls (Enter = all walls on this level)", isWall);
    std::vector<std::int64_t> ids = co_await std::move(select);
    if (ids.empty())
        for (const auto& e : ed.doc().elements)
            if (e.level == ed.doc().currentLevel && isWall(e.geometry)) ids.push_back(e.id);
    ZorvaDocument doc = ed.doc();
    const int count = joinEnds(doc, ids);
    if (count > 0) ed.setDoc(std::move(doc));
    ed.setSelection({});
    ed.print(std::to_string(count) + " wall join(s) cleaned up.");
}

}  // namespace zorva::WallCommands
