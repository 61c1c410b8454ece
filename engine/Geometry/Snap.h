#pragma once
// Plan object snap: the one search that turns a cursor position into the
// point the user means (an end, a middle, a centre, a crossing...), the
// process-wide snap tracker it feeds, and the ortho, polar, isometric and
// grid constraints that apply when no object snap answers.
//
// Nothing here throws or changes a document. The only state that outlives a
// call is the tracker (`Snap::tracker()`), which the editor empties whenever a
// point is accepted, and a cache of entity boxes keyed on the storage of the
// document's lists, so that repeated searches over an unchanged drawing do
// not measure every object again.

#include "engine/Geometry/CurveMath.h"
#include "engine/Geometry/DraftSettings.h"
#include "engine/Math/Vector.h"

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace zorva {

struct Geometry;
struct BIMElement;
struct WallGeom;
struct ZorvaDocument;

struct SnapResult {
    Vec2 point;
    SnapKind kind = SnapKind::endpoint;
    // The entity or element the point belongs to; absent for grid points,
    // tracking answers and tracked extensions.
    std::optional<std::int64_t> entity;

    friend bool operator==(const SnapResult&, const SnapResult&) = default;
};

// One drawn explanation of a tracking answer.
struct TrackLine {
    Vec2 from;
    Vec2 to;

    friend bool operator==(const TrackLine&, const TrackLine&) = default;
};

struct TrackResult {
    Vec2 point;
    SnapKind kind = SnapKind::extension;
    std::vector<TrackLine> lines;

    friend bool operator==(const TrackResult&, const TrackResult&) = default;
};

// Acquired tracking references: points and directions the cursor hovered
// over, and curve pieces whose extensions snap. Oldest first in every list.
class SnapTracker {
public:
    std::vector<Vec2> points;
    std::vector<Vec2> directions;  // unit vectors, at most 3, no two parallel
    std::vector<TrackLine> lines;  // what explains the last tracking answer
    int maxPoints = 7;
    bool active = false;  // a point prompt is pending
    std::vector<CurvePiece> extensions;  // at most 5

    void acquire(Vec2 point);
    void acquireDirection(Vec2 direction);
    void acquireExtension(const CurvePiece& piece);
    // Empties the four lists; maxPoints and active stay.
    void clear();
    std::size_t extensionCount() const { return extensions.size(); }
};

// The plan snap points of one building element, by the kind they are
// offered as, and its outline pieces.
struct ElementSnaps {
    std::vector<Vec2> ends;
    std::vector<Vec2> mids;
    std::vector<Vec2> centers;
    std::vector<Vec2> inserts;
    std::vector<CurvePiece> pieces;
};

namespace Snap {

// Rank of a kind: a lower tier beats a higher one whatever the distances.
int tier(SnapKind kind);
// The rank of a fallback promoted to the answer: below every offered candidate.
inline constexpr int fallbackTier = 5;

struct Best {
    int tier = 0;
    double dist = 0;
    SnapResult res;
};

struct LocalPiece {
    std::int64_t id = 0;
    CurvePiece piece;
};

struct Fallback {
    double dist = 0;
    SnapResult res;
};

// The state of one search: the best candidate so far and the curve pieces
// lying near the cursor.
struct Collector {
    Vec2 cursor;
    double tol = 0;
    BBox2 box;
    std::set<SnapKind> modes;
    std::optional<Best> best;
    std::vector<LocalPiece> local;
    bool geometricCenter = false;
    std::optional<Fallback> fallback;

    Collector(Vec2 cursor, double tol, std::set<SnapKind> modes, bool geometricCenter = false);

    // A candidate counts when its kind is enabled (or forced) and it lies
    // within tol; it wins on a lower tier or, within a tier, a strictly smaller
    // distance, so exact ties keep the first offered.
    void offer(Vec2 point, SnapKind kind, std::optional<std::int64_t> entity, bool force = false);
    void offer(const std::vector<Vec2>& points, SnapKind kind, std::optional<std::int64_t> entity);
    // Keeps the pieces whose box, grown by tol, holds the cursor.
    void addPieces(const std::vector<CurvePiece>& pieces, std::int64_t id);
    void addPath(const CurvePath& path, std::int64_t id, bool vertices, bool mids);
};

// Block content boxes by exact block name, for one search.
using BlockCache = std::map<std::string, BBox2>;

// Inserts nested deeper than this offer only their insertion point.
inline constexpr int maxBlockDepth = 4;

// The process-wide tracker.
SnapTracker& tracker();

// The plan object snap at a cursor (model units; tolerance a radius). The
// base point, when given, enables perpendicular, tangent and parallel snaps.
std::optional<SnapResult> find(Vec2 cursor, const ZorvaDocument& doc, const DraftSettings& settings,
                               double tolerance, std::optional<Vec2> base = std::nullopt);

// The same search over every entity in turn, without the box index: the
// reference that the indexed search must agree with.
std::optional<SnapResult> findByScan(Vec2 cursor, const ZorvaDocument& doc, const DraftSettings& settings,
                                     double tolerance, std::optional<Vec2> base = std::nullopt);

// Indices into doc.entities, ascending, of the entities whose outline box
// meets `box` (touching counts), from the same cached box tree the search
// uses. The box holds the quick box and the tessellated outline of every kind,
// hatches and dimensions included, so a selection test that needs an
// object's outline to meet the box finds every object it would find by a
// walk over the whole drawing. Layers and display filters are not applied.
std::vector<std::size_t> candidatesInBox(const ZorvaDocument& doc, const BBox2& box);

// Area centroid of a polyline's outline read as closed; nothing for an
// outline without area.
std::optional<Vec2> geometricCenter(const PolylineGeom& polyline);

// Offers the candidates of one geometry and adds its pieces; inserts expand
// their blocks with the insert's id, down to maxBlockDepth.
void collect(const Geometry& geometry, std::int64_t id, const ZorvaDocument& doc, int depth, Collector& into,
             BlockCache& blockCache);
// A box holding every candidate and piece `collect` gives, without
// tessellating where the geometry allows. Hatches give the empty box.
BBox2 quickBounds(const Geometry& geometry, const ZorvaDocument& doc, BlockCache& blockCache);

ElementSnaps elementSnaps(const BIMElement& element, const ZorvaDocument& doc);
// Offsets, along the wall's left normal from its centre line, of the faces
// of its type's structural core that are not outer faces.
std::vector<double> coreFaceOffsets(const WallGeom& wall, const ZorvaDocument& doc);

// Tracking paths through the points (and through the base along the
// directions) and where the cursor meets them.
std::optional<TrackResult> track(Vec2 cursor, std::optional<Vec2> base, const std::vector<Vec2>& points,
                                 const std::vector<Vec2>& directions, const DraftSettings& settings,
                                 double tolerance);

// ---- ortho, polar, isometric and grid ------------------------------------------

Vec2 constrain(Vec2 base, Vec2 cursor, const DraftSettings& settings);
Vec2 constrainIso(Vec2 base, Vec2 cursor, const DraftSettings& settings);
Vec2 axisLocked(Vec2 base, Vec2 cursor, double angle, std::optional<double> grid);
// The two axis angles, in degrees, of an isometric plane (0 left, 1 top, 2 right).
std::pair<double, double> isoAxes(std::int64_t plane);
Vec2 isoGridPoint(Vec2 point, double spacing);

}  // namespace Snap

}  // namespace zorva
