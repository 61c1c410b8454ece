#pragma once
// Grips: the handles a selected object shows, and the edits made by dragging
// them.
//
// A drafting entity's grips come from its geometry alone (`Grips::`); a
// building element's from its payload and, for openings and roofs, the
// document (`ElementGrips::`). Both lists are deterministic: the same input
// always yields the same grips in the same order, so callers address a grip
// by its position in the list and look it up again before every edit.
//
// Dragging a grip reshapes the object (stretch). A grip mode turns the drag
// into a transform of the whole object; a grip action offers another edit at
// the grip (lengthen, add or remove a polyline vertex, make a segment an arc
// or a line, set an arc's radius). Nothing here throws: a drag that cannot be
// honoured leaves the geometry as it was, an action that does not apply
// gives nothing.

#include "engine/Math/EnumTable.h"
#include "engine/Math/Hash.h"
#include "engine/Math/Vector.h"
#include "engine/Model/AnnotationRecords.h"
#include "engine/Model/CurveRecords.h"

#include <optional>
#include <string_view>
#include <utility>
#include <vector>

namespace zorva {

struct Geometry;
struct BIMElement;
struct BIMGeometry;
struct RoofGeom;
struct ZorvaDocument;

enum class GripKind { vertex, midpoint, center, quadrant, insertion, textWidth, dimOrigin, dimText };

template <>
struct EnumTable<GripKind> {
    static constexpr std::pair<GripKind, std::string_view> entries[] = {
        {GripKind::vertex, "vertex"},       {GripKind::midpoint, "midpoint"},   {GripKind::center, "center"},
        {GripKind::quadrant, "quadrant"},   {GripKind::insertion, "insertion"}, {GripKind::textWidth, "textWidth"},
        {GripKind::dimOrigin, "dimOrigin"}, {GripKind::dimText, "dimText"},
    };
};

// What a drag does to the whole object; stretch reshapes it instead.
enum class GripMode { stretch, move, rotate, scale, mirror };

template <>
struct EnumTable<GripMode> {
    static constexpr std::pair<GripMode, std::string_view> entries[] = {
        {GripMode::stretch, "stretch"}, {GripMode::move, "move"},     {GripMode::rotate, "rotate"},
        {GripMode::scale, "scale"},     {GripMode::mirror, "mirror"},
    };
};

enum class GripAction { stretch, lengthen, addVertex, removeVertex, convertToArc, convertToLine, radius };

template <>
struct EnumTable<GripAction> {
    static constexpr std::pair<GripAction, std::string_view> entries[] = {
        {GripAction::stretch, "stretch"},
        {GripAction::lengthen, "lengthen"},
        {GripAction::addVertex, "addVertex"},
        {GripAction::removeVertex, "removeVertex"},
        {GripAction::convertToArc, "convertToArc"},
        {GripAction::convertToLine, "convertToLine"},
        {GripAction::radius, "radius"},
    };
};

struct Grip {
    Vec2 point;  // drawing units
    GripKind kind = GripKind::vertex;
    // A running number for most kinds; the vertex, segment or point number
    // for polylines, splines, dimensions and leaders. A polyline's vertex i
    // and the midpoint of its segment i share the index and differ in kind.
    int index = 0;

    friend bool operator==(const Grip&, const Grip&) = default;
};

void hashAppend(Hasher& h, const Grip& v);

namespace Grips {

// stretch → move → rotate → scale → mirror → stretch.
GripMode next(GripMode mode);
// The undo label of an action ("Add Vertex").
std::string_view title(GripAction action);

std::vector<Grip> grips(const Geometry& geometry);
// The geometry with the grip dragged to `to`; unchanged when the drag cannot
// be honoured.
Geometry stretched(const Geometry& geometry, const Grip& grip, Vec2 to);
// Nothing when the action does not apply to this geometry, grip or target.
std::optional<Geometry> apply(GripAction action, const Geometry& geometry, const Grip& grip, Vec2 to);
// The actions offered at the grip, stretch first.
std::vector<GripAction> actions(const Geometry& geometry, const Grip& grip);
// The transform of the whole object for a drag from `base` to `to`; the
// reference is the length that maps to a scale of 1. Nothing for stretch and
// for a drag that defines no rotation, scale or mirror line.
std::optional<Transform2D> modeTransform(GripMode mode, Vec2 base, Vec2 to, double reference);
// The position, among a dimension's points, of the one carrying the text.
int dimTextSlot(DimKind kind);
// The counter-clockwise arc from p1 or p3 to the other, through p2; nothing
// when the three points are collinear.
std::optional<ArcGeom> arc3(Vec2 p1, Vec2 p2, Vec2 p3);
// The polyline bulge of the arc from `start` through `middle` to `end`; 0 when
// the three points are collinear or the chord is degenerate.
double bulgeThrough(Vec2 start, Vec2 middle, Vec2 end);

}  // namespace Grips

namespace ElementGrips {

// The element's grip points in the fixed order of its kind.
std::vector<Vec2> points(const BIMElement& element, const ZorvaDocument& doc);
// The element's geometry after the grip at `grip` (position in `points`) is
// dragged from `from` to `to`. Other fields of the payload are kept.
BIMGeometry moved(const BIMElement& element, int grip, Vec2 from, Vec2 to, const ZorvaDocument& doc);
// An outline's grips are its n vertices, then its n edge midpoints: a vertex
// grip moves the vertex, an edge grip moves the edge parallel to itself.
// Other positions leave the outline unchanged.
std::vector<Vec2> moved(const std::vector<Vec2>& outline, int grip, Vec2 from, Vec2 to);
// The midpoint of every edge, the closing edge included; none for fewer than
// two points.
std::vector<Vec2> edgeMidpoints(const std::vector<Vec2>& outline);
// The eave edge's midpoint and its unit normal pointing into the roof.
std::optional<std::pair<Vec2, Vec2>> eave(const RoofGeom& roof);
// The point inside the roof above which its surface has risen by `unit`
// (drawing units); nothing without an eave or for a pitch of 0.5° or less.
std::optional<Vec2> slopeGrip(const RoofGeom& roof, double unit);
// The pitch in degrees, 5 to 75, that dragging the slope grip to `target` sets.
double pitch(const RoofGeom& roof, Vec2 target, double unit);
// The rotation by (count mod 4) quarter turns counter-clockwise about the
// point; nothing for a whole turn. −1 gives three quarter turns.
std::optional<Transform2D> quarterTurn(int count, Vec2 about);

}  // namespace ElementGrips
}  // namespace zorva
