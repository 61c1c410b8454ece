// The plan object snap search.
//
// A search answers one question: of all the points the drawing offers near
// the cursor, which one does the user mean? Every candidate carries a kind,
// and every kind a fixed tier (end points, centres, nodes, insertions and
// crossings first, then midpoints, then the points that depend on where the
// cursor is); a lower tier wins whatever the distances, and only within a
// tier does the distance decide. Exact ties keep the candidate offered
// first, so the order of the steps below is behaviour: entities in document
// order, then building elements, then the points derived from the curve
// pieces near the cursor, then three-dimensional objects, then tracking and
// the grid as last resorts.
//
// Example: a line from (0,0) to (100,0), cursor (2,1), tolerance 5: the end
// point (0,0) at distance 2.2 beats the nearest point (2,0) at distance 1,
// because end points rank before nearest points.
//
// Speed: a drawing of 100,000 objects is searched on every cursor move. The
// objects near the cursor are found through a box tree over every object's
// quick box, built once per state of the document's lists (the lists share
// storage between undo steps, so the tree is rebuilt only after a change).
// The tree hands its hits back in document order, which keeps the tie rule
// exactly as a plain walk over the drawing would give it.

#include "engine/Geometry/Snap.h"

#include "engine/Geometry/BoxTree.h"
#include "engine/Geometry/Intersections.h"
#include "engine/Model/BuildingTypes.h"
#include "engine/Geometry/GeometryOps.h"
#include "engine/Geometry/Snap3D.h"
#include "engine/Model/Document.h"
#include "engine/Model/ModelSets.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <mutex>
#include <unordered_set>

namespace zorva {

// ---- tracker --------------------------------------------------------------------

void SnapTracker::acquire(Vec2 point) {
    auto same = [&](Vec2 q) { return std::fabs(q.x - point.x) <= 1e-9 && std::fabs(q.y - point.y) <= 1e-9; };
    auto found = std::find_if(points.begin(), points.end(), same);
    if (found != points.end()) {
        if (found + 1 == points.end()) return;
        points.erase(found);
    }
    const bool wasFull = std::int64_t(points.size()) >= maxPoints;
    points.push_back(point);
    if (wasFull) {
        const std::size_t keep = std::size_t(std::max(maxPoints, 0));
        if (points.size() > keep) points.erase(points.begin(), points.begin() + std::ptrdiff_t(points.size() - keep));
    }
}

void SnapTracker::acquireDirection(Vec2 direction) {
    const Vec2 u = direction.normalized();
    if (u == Vec2{}) return;
    std::erase_if(directions, [&](Vec2 d) { return std::fabs(d.cross(u)) < 1e-9; });
    const bool wasFull = directions.size() >= 3;
    directions.push_back(u);
    if (wasFull) directions.erase(directions.begin());
}

void SnapTracker::acquireExtension(const CurvePiece& piece) {
    std::erase_if(extensions, [&](const CurvePiece& p) { return p.p0.isClose(piece.p0, 1e-9) && p.p1.isClose(piece.p1, 1e-9); });
    const bool wasFull = extensions.size() >= 5;
    extensions.push_back(piece);
    if (wasFull) extensions.erase(extensions.begin());
}

void SnapTracker::clear() {
    points.clear();
    directions.clear();
    lines.clear();
    extensions.clear();
}

namespace Snap {

SnapTracker& tracker() {
    static SnapTracker shared;
    return shared;
}

int tier(SnapKind kind) {
    switch (kind) {
    case SnapKind::endpoint:
    case SnapKind::center:
    case SnapKind::node:
    case SnapKind::intersection:
    case SnapKind::insertion: return 0;
    case SnapKind::midpoint: return 1;
    case SnapKind::quadrant:
    case SnapKind::perpendicular:
    case SnapKind::tangent:
    case SnapKind::parallel: return 2;
    case SnapKind::extension:
    case SnapKind::nearest: return 3;
    case SnapKind::grid: return 4;
    }
    return 4;
}

// ---- collector ------------------------------------------------------------------

Collector::Collector(Vec2 cursor_, double tol_, std::set<SnapKind> modes_, bool geometricCenter_)
    : cursor(cursor_), tol(tol_), box(cursor_ - Vec2{tol_, tol_}, cursor_ + Vec2{tol_, tol_}),
      modes(std::move(modes_)), geometricCenter(geometricCenter_) {}

void Collector::offer(Vec2 point, SnapKind kind, std::optional<std::int64_t> entity, bool force) {
    if (!force && !modes.contains(kind)) return;
    const double d = cursor.distance(point);
    if (!(tol >= d)) return;  // a NaN distance never counts
    const int t = tier(kind);
    if (!best || best->tier > t || (best->tier == t && d < best->dist)) best = Best{t, d, SnapResult{point, kind, entity}};
}

void Collector::offer(const std::vector<Vec2>& points, SnapKind kind, std::optional<std::int64_t> entity) {
    for (Vec2 p : points) offer(p, kind, entity);
}

void Collector::addPieces(const std::vector<CurvePiece>& pieces, std::int64_t id) {
    for (const CurvePiece& piece : pieces) {
        const BBox2 b = piece.bounds();
        if (cursor.x >= b.min.x - tol && cursor.x <= b.max.x + tol && cursor.y >= b.min.y - tol &&
            cursor.y <= b.max.y + tol)
            local.push_back({id, piece});
    }
}

void Collector::addPath(const CurvePath& path, std::int64_t id, bool vertices, bool mids) {
    using K = CurvePath::Kind;
    if (vertices && !path.pieces.empty()) {
        if (path.kind == K::polyline || path.kind == K::other) {
            for (const CurvePiece& p : path.pieces) offer(p.p0, SnapKind::endpoint, id);
            if (!path.closed) offer(path.pieces.back().p1, SnapKind::endpoint, id);
        } else if (!path.closed) {
            offer(path.pieces.front().p0, SnapKind::endpoint, id);
            offer(path.pieces.back().p1, SnapKind::endpoint, id);
        }
    }
    if (mids && modes.contains(SnapKind::midpoint) &&
        (path.kind == K::line || path.kind == K::arc || path.kind == K::polyline || path.kind == K::other)) {
        for (const CurvePiece& p : path.pieces) {
            if (p.isArc) {
                const double m = p.a0 + p.sweep / 2;
                offer(p.center + Vec2{std::cos(m), std::sin(m)} * p.radius, SnapKind::midpoint, id);
            } else {
                offer((p.p0 + p.p1) * 0.5, SnapKind::midpoint, id);
            }
        }
    }
    if (modes.contains(SnapKind::center))
        for (const CurvePiece& p : path.pieces)
            if (p.isArc) offer(p.center, SnapKind::center, id);
    addPieces(path.pieces, id);
}

std::optional<Vec2> geometricCenter(const PolylineGeom& polyline) {
    const auto outline = GeometryOps::polylinePoints(polyline.vertices, true);
    if (outline.size() < 3 || std::fabs(GeometryOps::signedArea(outline)) <= 1e-12) return std::nullopt;
    return GeometryOps::centroid(outline);
}

// ---- which objects a search looks at ------------------------------------------------

namespace {

std::string asciiLower(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return out;
}

std::optional<std::int64_t> parseInteger(std::string_view text) {
    std::int64_t v = 0;
    const char* end = text.data() + text.size();
    if (text.empty()) return std::nullopt;
    auto [ptr, ec] = std::from_chars(text.data() + (text.front() == '+' ? 1 : 0), end, v);
    if (ec != std::errc{} || ptr != end) return std::nullopt;
    return v;
}

// The layers whose objects never snap (off or frozen; locked layers snap),
// and the display filter of the document (drafting view under edit, level
// tags, model sets).
struct Visibility {
    std::unordered_set<std::string> hidden;
    std::optional<std::string> draftingView;
    std::int64_t draftingStart = std::numeric_limits<std::int64_t>::max();
    bool modelSets = false;

    explicit Visibility(const ZorvaDocument& doc) {
        for (const Layer& l : *doc.layers) {
            if (l.visible && !l.frozen) continue;
            hidden.insert(l.name);
            hidden.insert(asciiLower(l.name));
        }
        draftingView = doc.variable("DRAFTINGEDIT");
        if (auto start = doc.variable("DRAFTINGSTART"))
            if (auto v = parseInteger(*start)) draftingStart = *v;
        modelSets = ModelSets::active(doc);
    }

    bool onHiddenLayer(const std::string& layer) const {
        return !hidden.empty() && (hidden.contains(layer) || hidden.contains(asciiLower(layer)));
    }

    bool displayed(const Entity& e, const ZorvaDocument& doc) const {
        if (draftingView) {
            auto it = e.props.find("draftingView");
            if ((it == e.props.end() || it->second != *draftingView) && e.id < draftingStart) return false;
        }
        if (auto it = e.props.find("level"); it != e.props.end())
            if (auto level = parseInteger(it->second); level && *level != doc.currentLevel) return false;
        if (modelSets) return ModelSets::isShown(e.props, doc);
        return true;
    }
};

BBox2 elementBox(const ElementSnaps& s) {
    BBox2 box;
    for (const auto* list : {&s.ends, &s.mids, &s.centers, &s.inserts})
        for (Vec2 p : *list) box.add(p);
    for (const CurvePiece& p : s.pieces) box.add(p.bounds());
    return box;
}

bool holds(const BBox2& box, double tol, Vec2 cursor) { return !box.isEmpty() && box.expanded(tol).contains(cursor); }

// A box holding both the quick box and everything selection tests of the
// geometry: its tessellated outline and its measured bounds. Lines, points
// and polylines are held by their quick box already; the other kinds are
// measured (a hatch has no quick box, a dimension's only holds its
// definition points, a fitted spline may swing outside its fit points, a
// circle stored with a negative radius has an inverted one).
BBox2 outlineBox(const Geometry& geometry, const ZorvaDocument& doc, BBox2 quick) {
    using K = Geometry::Kind;
    BBox2 box = quick.isEmpty() ? BBox2::empty : quick;
    switch (geometry.kind()) {
    case K::point:
    case K::line: return box;
    case K::polyline:
        // A negative width shrinks the quick box inside the centre line.
        if (geometry.as<PolylineGeom>()->width >= 0) return box;
        break;
    case K::circle: {
        const auto& c = *geometry.as<CircleGeom>();
        const double r = std::fabs(c.radius);
        box.add(c.center - Vec2{r, r});
        box.add(c.center + Vec2{r, r});
        return box;
    }
    default: break;
    }
    for (const auto& run : GeometryOps::tessellate(geometry, &doc, 0))
        for (Vec2 p : run) box.add(p);
    const BBox2 measured = GeometryOps::bounds(geometry, &doc);
    if (!measured.isEmpty()) box.add(measured);
    return box;
}

// Box trees over the quick boxes of a document's entities and elements,
// valid while the lists (and the tables their boxes read) share storage
// with the ones they were built from.
struct SnapIndex {
    SharedList<Entity> entities;
    SharedList<BIMElement> elements;
    Indirect<std::map<std::string, Block>> blocks;
    Table<WallType> wallTypes;
    // The quick boxes the snap search tests; the tree holds the wider
    // outline boxes (entityTree.boxes), so that selection can ask it too.
    std::vector<BBox2> entityBoxes;
    std::vector<BBox2> elementBoxes;
    BoxTree entityTree;
    BoxTree elementTree;

    bool matches(const ZorvaDocument& doc) const {
        return entities.sharesStorageWith(doc.entities) && elements.sharesStorageWith(doc.elements) &&
               blocks.sharesStorageWith(doc.blocks) && wallTypes.sharesStorageWith(doc.wallTypes);
    }

    static std::shared_ptr<const SnapIndex> build(const ZorvaDocument& doc) {
        auto index = std::make_shared<SnapIndex>();
        index->entities = doc.entities;
        index->elements = doc.elements;
        index->blocks = doc.blocks;
        index->wallTypes = doc.wallTypes;
        BlockCache cache;
        index->entityBoxes.reserve(doc.entities.size());
        std::vector<BBox2> outlineBoxes;
        outlineBoxes.reserve(doc.entities.size());
        for (const Entity& e : doc.entities) {
            index->entityBoxes.push_back(quickBounds(e.geometry, doc, cache));
            outlineBoxes.push_back(outlineBox(e.geometry, doc, index->entityBoxes.back()));
        }
        index->elementBoxes.reserve(doc.elements.size());
        for (const BIMElement& e : doc.elements) index->elementBoxes.push_back(elementBox(elementSnaps(e, doc)));
        index->entityTree = BoxTree::build(std::move(outlineBoxes));
        index->elementTree = BoxTree::build(index->elementBoxes);
        return index;
    }
};

std::shared_ptr<const SnapIndex> indexFor(const ZorvaDocument& doc) {
    static std::mutex lock;
    static std::shared_ptr<const SnapIndex> cached;
    {
        std::lock_guard guard(lock);
        if (cached && cached->matches(doc)) return cached;
    }
    auto built = SnapIndex::build(doc);
    std::lock_guard guard(lock);
    cached = built;
    return built;
}

bool onPiece(double t) { return t >= -1e-9 && t <= 1.000000001; }

Vec2 pieceAt(const CurvePiece& p, double t) {
    if (p.isArc) {
        const double a = p.a0 + t * p.sweep;
        return p.center + Vec2{std::cos(a), std::sin(a)} * p.radius;
    }
    return p.p0 + (p.p1 - p.p0) * t;
}

void setFallback(Collector& c, double d, SnapResult res) {
    if (!c.fallback || d < c.fallback->dist) c.fallback = Fallback{d, res};
}

// Step 6 of the search: nearest, perpendicular and tangent points of the
// pieces near the cursor, and the fallbacks kept when none of them counts.
void pieceCandidates(Collector& c, std::optional<Vec2> base) {
    const bool nearest = c.modes.contains(SnapKind::nearest);
    const bool perpendicular = c.modes.contains(SnapKind::perpendicular);
    const bool tangent = c.modes.contains(SnapKind::tangent);
    const bool center = c.modes.contains(SnapKind::center);
    const std::vector<LocalPiece> pieces = c.local;
    for (const auto& [id, p] : pieces) {
        if (nearest) {
            double t = p.param(c.cursor);
            if (!(t >= 0)) t = 0;
            if (t > 1) t = 1;
            c.offer(pieceAt(p, t), SnapKind::nearest, id);
        }
        const double d = c.cursor.distance(p.closestPoint(c.cursor));
        const bool exactArc = p.isArc && !p.approx;
        if (exactArc && d <= c.tol && center) setFallback(c, d, {p.center, SnapKind::center, id});
        if (!base) continue;

        // Arc perpendicular: the point of the circle on the line through the base
        // and the centre, on the cursor's side.
        const Vec2 v = *base - p.center;
        const double L = v.length();
        const Vec2 u = L < 1e-9 ? Vec2{} : v / L;
        // Tangent points seen from the base, in the order φ + α, φ − α.
        std::vector<Vec2> tangents;
        if (tangent && exactArc) {
            const double Lt = base->distance(p.center);
            if (Lt > p.radius + 1e-9) {
                const double alpha = std::acos(p.radius / Lt), phi = std::atan2(v.y, v.x);
                for (double a : {phi + alpha, phi - alpha}) {
                    const Vec2 q = p.center + Vec2{std::cos(a), std::sin(a)} * p.radius;
                    if (onPiece(p.param(q))) tangents.push_back(q);
                }
            }
        }

        if (d <= c.tol) {
            if (perpendicular && !p.isArc) {
                const double t = p.param(*base);
                if (onPiece(t)) setFallback(c, d, {p.p0 + (p.p1 - p.p0) * t, SnapKind::perpendicular, id});
            }
            if (perpendicular && p.isArc && L > 1e-12) {
                const double r = (c.cursor - p.center).dot(v) >= 0 ? p.radius : -p.radius;
                const Vec2 q = p.center + u * r;
                if (onPiece(p.param(q))) setFallback(c, d, {q, SnapKind::perpendicular, id});
            }
            if (!tangents.empty()) {
                Vec2 pick = tangents.front();
                for (Vec2 q : tangents)
                    if (c.cursor.distance(q) < c.cursor.distance(pick)) pick = q;
                setFallback(c, d, {pick, SnapKind::tangent, id});
            }
        }

        if (perpendicular && !p.isArc) {
            const double t = p.param(*base);
            if (onPiece(t)) c.offer(p.p0 + (p.p1 - p.p0) * t, SnapKind::perpendicular, id);
        }
        if (perpendicular && p.isArc && L > 1e-12) {
            for (Vec2 q : {p.center + u * p.radius, p.center - u * p.radius})
                if (onPiece(p.param(q))) c.offer(q, SnapKind::perpendicular, id);
        }
        for (Vec2 q : tangents) c.offer(q, SnapKind::tangent, id);
    }
}

// Pairwise crossings of the pieces of different objects, the 300 nearest at most.
void intersectionCandidates(Collector& c) {
    std::vector<LocalPiece> pieces = c.local;
    if (pieces.size() > 300) {
        std::vector<std::pair<double, std::size_t>> order;
        order.reserve(pieces.size());
        for (std::size_t i = 0; i < pieces.size(); ++i)
            order.push_back({c.cursor.distance(pieces[i].piece.closestPoint(c.cursor)), i});
        std::stable_sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        std::vector<LocalPiece> kept;
        kept.reserve(300);
        for (std::size_t k = 0; k < 300; ++k) kept.push_back(pieces[order[k].second]);
        pieces = std::move(kept);
    }
    for (std::size_t i = 0; i < pieces.size(); ++i)
        for (std::size_t j = i + 1; j < pieces.size(); ++j) {
            if (pieces[i].id == pieces[j].id) continue;
            for (const PieceHit& hit : CurveMath::intersect(pieces[i].piece, pieces[j].piece, false, false))
                c.offer(hit.p, SnapKind::intersection, pieces[i].id);
        }
}

void extensionCandidates(Collector& c, SnapTracker& tracker) {
    for (const auto& [id, p] : c.local) {
        if (p.approx) continue;
        if (c.cursor.distance(p.p0) <= c.tol || c.cursor.distance(p.p1) <= c.tol) tracker.acquireExtension(p);
        if (!p.isArc) {
            const double t = p.param(c.cursor);
            if (t < 0 || t > 1) c.offer(p.p0 + (p.p1 - p.p0) * t, SnapKind::extension, id);
        }
    }
    const std::vector<CurvePiece> acquired = tracker.extensions;
    for (const CurvePiece& p : acquired) {
        const double t = p.param(c.cursor), eps = p.paramEps();
        if (!(t < -eps || t > 1 + eps)) continue;
        if (!p.isArc) {
            c.offer(p.p0 + (p.p1 - p.p0) * t, SnapKind::extension, std::nullopt);
        } else {
            const double L = c.cursor.distance(p.center);
            if (L > 1e-12) {
                const Vec2 u = L < 1e-9 ? Vec2{} : (c.cursor - p.center) / L;
                c.offer(p.center + u * p.radius, SnapKind::extension, std::nullopt);
            }
        }
    }
}

// Crossings of the carriers of the pieces near the cursor and of the acquired
// extensions: where two curves would meet if they were long enough.
void apparentIntersections(Collector& c, SnapTracker& tracker) {
    struct Item {
        std::optional<std::int64_t> id;
        CurvePiece piece;
    };
    std::vector<Item> items;
    for (const auto& [id, p] : c.local)
        if (!p.approx) items.push_back({id, p});
    for (const auto& [id, p] : c.local)
        if (!p.approx && (c.cursor.distance(p.p0) <= c.tol || c.cursor.distance(p.p1) <= c.tol))
            tracker.acquireExtension(p);
    for (const CurvePiece& p : tracker.extensions) items.push_back({std::nullopt, p});

    const double reach = std::max(4 * c.cursor.length(), 1e6);
    for (Item& item : items) {
        CurvePiece& p = item.piece;
        if (p.isArc) {
            p.a0 = 0;
            p.sweep = kTwoPi;
            p.p0 = p.p1 = p.center + Vec2{p.radius, 0};
        } else {
            const Vec2 u = (p.p1 - p.p0).normalized();
            p.p0 = p.p0 - u * reach;
            p.p1 = p.p1 + u * reach;
        }
        p.approx = false;
    }
    for (std::size_t i = 0; i < items.size(); ++i)
        for (std::size_t j = i + 1; j < items.size(); ++j) {
            if (items[i].id && items[j].id && *items[i].id == *items[j].id) continue;
            for (const PieceHit& hit : CurveMath::intersect(items[i].piece, items[j].piece, false, false)) {
                const double d = c.cursor.distance(hit.p);
                if (!(d <= c.tol)) continue;
                if (!c.best || c.best->tier > 0 || d < c.best->dist)
                    c.best = Best{0, d, SnapResult{hit.p, SnapKind::intersection, items[i].id ? items[i].id : items[j].id}};
            }
        }
}

std::optional<SnapResult> search(Vec2 cursor, const ZorvaDocument& doc, const DraftSettings& settings,
                                 double tolerance, std::optional<Vec2> base, bool indexed) {
    SnapTracker& tr = tracker();
    const double tol = std::max(tolerance, 1e-12);  // also turns a NaN tolerance into 1e-12
    std::set<SnapKind> modes = settings.objectSnap ? settings.snapModes : std::set<SnapKind>{};
    Collector c(cursor, tol, modes, settings.objectSnap && settings.geometricCenterSnap);
    auto enabled = [&](SnapKind k) { return modes.contains(k); };

    const bool objectsToo =
        settings.objectSnap && (!modes.empty() || settings.geometricCenterSnap || settings.apparentIntersectionSnap);
    if (settings.objectSnap) {
        if (objectsToo) {
            const Visibility visibility(doc);
            BlockCache blockCache;
            auto visitEntity = [&](const Entity& e, const BBox2& box) {
                if (visibility.onHiddenLayer(e.layer) || !visibility.displayed(e, doc)) return;
                if (!holds(box, tol, cursor)) return;
                collect(e.geometry, e.id, doc, 0, c, blockCache);
            };
            auto visitElement = [&](const BIMElement& e, const ElementSnaps* known) {
                if (e.level != doc.currentLevel || visibility.onHiddenLayer(e.layer)) return;
                if (visibility.modelSets && !ModelSets::isShown(e.props, doc)) return;
                const ElementSnaps snaps = known ? *known : elementSnaps(e, doc);
                if (!holds(elementBox(snaps), tol, cursor)) return;
                c.offer(snaps.ends, SnapKind::endpoint, e.id);
                c.offer(snaps.mids, SnapKind::midpoint, e.id);
                c.offer(snaps.centers, SnapKind::center, e.id);
                c.offer(snaps.inserts, SnapKind::insertion, e.id);
                c.addPieces(snaps.pieces, e.id);
            };
            if (indexed) {
                const auto index = indexFor(doc);
                // A hair wider than the exact test, which each hit still passes.
                const double slack = tol * (1 + 1e-9) + 1e-300;
                const BBox2 query(cursor - Vec2{slack, slack}, cursor + Vec2{slack, slack});
                for (std::uint32_t i : index->entityTree.sortedHits(query))
                    visitEntity(doc.entities[i], index->entityBoxes[i]);
                for (std::uint32_t i : index->elementTree.sortedHits(query)) visitElement(doc.elements[i], nullptr);
            } else {
                BlockCache boxCache;
                for (const Entity& e : doc.entities) {
                    if (visibility.onHiddenLayer(e.layer) || !visibility.displayed(e, doc)) continue;
                    visitEntity(e, quickBounds(e.geometry, doc, boxCache));
                }
                for (const BIMElement& e : doc.elements) visitElement(e, nullptr);
            }
            pieceCandidates(c, base);
            if (enabled(SnapKind::intersection)) intersectionCandidates(c);
            if (enabled(SnapKind::extension)) extensionCandidates(c, tr);
        }
        for (const auto& cand : Snap3D::planCandidates(cursor, tol, doc)) c.offer(cand.point, cand.kind, cand.entity, true);
        if (settings.apparentIntersectionSnap) apparentIntersections(c, tr);
    }

    if (!c.best && c.fallback) c.best = Best{fallbackTier, c.fallback->dist, c.fallback->res};

    if (settings.objectSnapTracking && tr.active) {
        const SnapKind kind = c.best ? c.best->res.kind : SnapKind::nearest;
        if (!c.best || kind == SnapKind::extension || kind == SnapKind::perpendicular || kind == SnapKind::nearest) {
            const bool parallel = enabled(SnapKind::parallel);
            if (parallel && base) {
                const CurvePiece* nearestLine = nullptr;
                double nearestDist = kInfinity;
                for (const auto& [id, p] : c.local) {
                    if (p.isArc || p.approx) continue;
                    const double d = cursor.distance(p.closestPoint(cursor));
                    if (!nearestLine || d < nearestDist) nearestLine = &p, nearestDist = d;
                }
                if (nearestLine && nearestDist <= tol) tr.acquireDirection(nearestLine->p1 - nearestLine->p0);
            }
            if (!c.best || kind == SnapKind::nearest) {
                const std::vector<Vec2> directions = parallel ? tr.directions : std::vector<Vec2>{};
                if (auto tracked = track(cursor, base, tr.points, directions, settings, tol)) {
                    tr.lines = tracked->lines;
                    return SnapResult{tracked->point, tracked->kind, std::nullopt};
                }
            }
            tr.lines.clear();
        } else {
            tr.acquire(c.best->res.point);
            tr.lines.clear();
        }
    }

    if (settings.gridSnap && settings.gridSpacing > 0 && !c.best) {
        const double s = settings.gridSpacing;
        const Vec2 g{std::round(cursor.x / s) * s, std::round(cursor.y / s) * s};
        if (cursor.distance(g) <= tol) return SnapResult{g, SnapKind::grid, std::nullopt};
    }
    if (c.best) return c.best->res;
    return std::nullopt;
}

}  // namespace

std::optional<SnapResult> find(Vec2 cursor, const ZorvaDocument& doc, const DraftSettings& settings, double tolerance,
                               std::optional<Vec2> base) {
    return search(cursor, doc, settings, tolerance, base, true);
}

std::vector<std::size_t> candidatesInBox(const ZorvaDocument& doc, const BBox2& box) {
    std::vector<std::uint32_t> hits;
    indexFor(doc)->entityTree.sortedHits(box, hits);
    return {hits.begin(), hits.end()};
}

std::optional<SnapResult> findByScan(Vec2 cursor, const ZorvaDocument& doc, const DraftSettings& settings,
                                     double tolerance, std::optional<Vec2> base) {
    return search(cursor, doc, settings, tolerance, base, false);
}

// ---- tracking -----------------------------------------------------------------------

std::optional<TrackResult> track(Vec2 cursor, std::optional<Vec2> base, const std::vector<Vec2>& points,
                                 const std::vector<Vec2>& directions, const DraftSettings& settings,
                                 double tolerance) {
    const double tol = std::max(tolerance, 1e-12);
    std::vector<double> angles;
    if (settings.polarTracking && settings.polarIncrement > 1e-9 && !settings.ortho) {
        const double inc = rad(settings.polarIncrement);
        // The count is capped before it becomes an integer: a tiny increment
        // would otherwise overflow the conversion.
        const double n = std::min(std::ceil(kPi / inc), 72.0);
        for (int j = 0; j < int(n); ++j)
            if (j * inc < 3.141592652589793) angles.push_back(j * inc);
    } else {
        angles = {0, kPi / 2};
    }

    struct Path {
        Vec2 origin;
        Vec2 dir;
        SnapKind kind;
        bool fromBase;
    };
    std::vector<Path> paths;
    for (Vec2 p : points) {
        if (base && p.isClose(*base, 1e-9)) continue;
        for (double a : angles) paths.push_back({p, {std::cos(a), std::sin(a)}, SnapKind::extension, false});
    }
    if (base) {
        for (Vec2 d : directions) paths.push_back({*base, d, SnapKind::parallel, true});
        for (double a : angles) paths.push_back({*base, {std::cos(a), std::sin(a)}, SnapKind::extension, true});
    }

    auto foot = [&](const Path& p) { return p.origin + p.dir * (cursor - p.origin).dot(p.dir); };
    std::vector<Path> near;
    for (const Path& p : paths)
        if (cursor.distance(foot(p)) <= tol) near.push_back(p);

    if (near.size() >= 2) {
        std::optional<TrackResult> best;
        double bestDist = kInfinity;
        for (std::size_t i = 0; i < near.size(); ++i)
            for (std::size_t j = i + 1; j < near.size(); ++j) {
                const Path &a = near[i], &b = near[j];
                if (a.origin.isClose(b.origin, 1e-9)) continue;
                const double denom = a.dir.cross(b.dir);
                if (std::fabs(denom) <= 1e-9 || std::fabs(denom) < 1e-12) continue;
                const double s = (b.origin - a.origin).cross(b.dir) / denom;
                const Vec2 x = a.origin + a.dir * s;
                const double d = cursor.distance(x);
                if (!(d <= 2 * tol) || (best && !(d < bestDist))) continue;
                const SnapKind kind =
                    a.kind == SnapKind::parallel || b.kind == SnapKind::parallel ? SnapKind::parallel : SnapKind::extension;
                best = TrackResult{x, kind, {{a.origin, x}, {b.origin, x}}};
                bestDist = d;
            }
        if (best) return best;
    }
    std::optional<TrackResult> best;
    double bestDist = kInfinity;
    for (const Path& p : near) {
        if (p.fromBase && p.kind != SnapKind::parallel) continue;
        const Vec2 f = foot(p);
        const double d = cursor.distance(f);
        if (!best || d < bestDist) best = TrackResult{f, p.kind, {{p.origin, f}}}, bestDist = d;
    }
    return best;
}

// ---- ortho, polar, isometric ------------------------------------------------------------

namespace {

bool stepping(const DraftSettings& s) { return s.gridSnap && s.gridSpacing > 0; }

double step(double a, const DraftSettings& s) {
    return stepping(s) ? std::round(a / s.gridSpacing) * s.gridSpacing : a;
}

Vec2 absoluteGrid(Vec2 p, const DraftSettings& s) {
    if (!stepping(s)) return p;
    return {std::round(p.x / s.gridSpacing) * s.gridSpacing, std::round(p.y / s.gridSpacing) * s.gridSpacing};
}

}  // namespace

Vec2 constrain(Vec2 base, Vec2 cursor, const DraftSettings& settings) {
    const Vec2 v = cursor - base;
    if (settings.axisLock) {
        const Vec2 u{std::cos(*settings.axisLock), std::sin(*settings.axisLock)};
        return base + u * step(v.dot(u), settings);
    }
    if (settings.isometric) return constrainIso(base, cursor, settings);
    if (v.length() < 1e-12) return absoluteGrid(cursor, settings);
    if (settings.ortho) {
        if (std::fabs(v.x) >= std::fabs(v.y)) return {base.x + step(v.x, settings), base.y};
        return {base.x, base.y + step(v.y, settings)};
    }
    if (settings.polarTracking && settings.polarIncrement > 1e-9) {
        const double inc = rad(settings.polarIncrement);
        const double a = std::atan2(v.y, v.x);
        const double k = std::round(a / inc) * inc;
        if (std::fabs(a - k) <= 0.05235987755982988) {
            const Vec2 u{std::cos(k), std::sin(k)};
            return base + u * step(v.dot(u), settings);
        }
    }
    return absoluteGrid(cursor, settings);
}

Vec2 constrainIso(Vec2 base, Vec2 cursor, const DraftSettings& settings) {
    if (!settings.gridSnap && !settings.ortho) return cursor;
    if (!settings.ortho) return stepping(settings) ? isoGridPoint(cursor, settings.gridSpacing) : cursor;
    const Vec2 v = cursor - base;
    if (v.length() > 1e-12) {
        const auto [a1, a2] = isoAxes(settings.isoPlane);
        const Vec2 u1{std::cos(rad(a1)), std::sin(rad(a1))}, u2{std::cos(rad(a2)), std::sin(rad(a2))};
        const Vec2 u = std::fabs(v.dot(u2)) > std::fabs(v.dot(u1)) ? u2 : u1;
        return base + u * step(v.dot(u), settings);
    }
    return stepping(settings) ? isoGridPoint(cursor, settings.gridSpacing) : cursor;
}

Vec2 axisLocked(Vec2 base, Vec2 cursor, double angle, std::optional<double> grid) {
    const Vec2 u{std::cos(angle), std::sin(angle)};
    double a = (cursor - base).dot(u);
    if (grid && *grid > 0) a = std::round(a / *grid) * *grid;
    return base + u * a;
}

std::pair<double, double> isoAxes(std::int64_t plane) {
    if (plane == 1) return {30, 150};
    if (plane == 2) return {30, 90};
    return {90, 150};
}

Vec2 isoGridPoint(Vec2 p, double s) {
    const Vec2 e1 = Vec2{0.8660254037844387, 0.49999999999999994} * s;
    const Vec2 e2 = Vec2{-0.8660254037844387, 0.49999999999999994} * s;
    // p = u·e1 + w·e2, solved by Cramer's rule.
    const double det = e1.cross(e2);
    const double u = p.cross(e2) / det, w = e1.cross(p) / det;
    const double fu = std::floor(u), cu = std::ceil(u), fw = std::floor(w), cw = std::ceil(w);
    Vec2 best = e1 * fu + e2 * fw;
    double bestDist = p.distance(best);
    if (!std::isfinite(bestDist)) return p;
    for (auto [i, j] : {std::pair{fu, cw}, std::pair{cu, fw}, std::pair{cu, cw}}) {
        const Vec2 q = e1 * i + e2 * j;
        if (p.distance(q) < bestDist) best = q, bestDist = p.distance(q);
    }
    for (Vec2 q : {best + Vec2{0, s}, best - Vec2{0, s}})
        if (p.distance(q) < bestDist) best = q, bestDist = p.distance(q);
    return best;
}

}  // namespace Snap
}  // namespace zorva
