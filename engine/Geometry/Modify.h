#pragma once
// Curve edits of the drafting commands: trim and extend, join and explode,
// offset, stretch, break, lengthen and reverse, and the queries that place
// points on a curve (nearest point, tangent, divide, measure).
//
// Every operation takes `Geometry` values and returns new ones; the command
// that called it creates, replaces or deletes the entities. Nothing here
// throws or prints. "Nothing" (an empty optional) means the edit could not be
// carried out and the object stays as it was; an empty list means the edit
// was carried out and nothing long enough remains (trim, break, explode).
//
// Pick points choose an end or a side; a pick that is not a finite point
// chooses nothing. A document is optional where it appears (null: none) and
// resolves block inserts and dimension styles.

#include "engine/Math/Vector.h"

#include <cstddef>
#include <optional>
#include <vector>

namespace zorva {

struct Geometry;
struct PolylineGeom;
struct SplineGeom;
struct CurvePiece;
struct CurvePath;
struct ZorvaDocument;

namespace Modify {

// ---- trim and extend -----------------------------------------------------------

// Cuts the curve at its crossings with the boundaries and removes the stretch
// holding the pick. Nothing when the curve is not cut at all.
std::optional<std::vector<Geometry>> trim(const Geometry& geometry, Vec2 pick, const std::vector<Geometry>& boundaries,
                                          const ZorvaDocument* doc = nullptr);
// Lengthens the open curve at the end nearer the pick to the nearest boundary
// beyond that end.
std::optional<Geometry> extend(const Geometry& geometry, Vec2 pick, const std::vector<Geometry>& boundaries,
                               const ZorvaDocument* doc = nullptr);
// The piece parameter of the nearest boundary crossing beyond one end of the
// piece (atEnd: beyond p1, else before p0); an arc may grow to just short of
// its full circle.
std::optional<double> extendParam(const CurvePiece& piece, bool atEnd, const std::vector<CurvePath>& boundaries);
// Adds one point, on the tangent ray at the end nearer the pick, where that
// ray first meets a boundary.
std::optional<Geometry> extendSpline(const SplineGeom& spline, Vec2 pick, const std::vector<CurvePath>& boundaries);

// ---- join and explode ----------------------------------------------------------

// Lines, arcs and open polylines touching end to end become as few geometries
// as possible; the joined results come first, then every input that took no
// part, in input order.
std::vector<Geometry> join(const std::vector<Geometry>& geometries);
// The same, also telling for each result the inputs it was made from (input
// indices in the order the chain took them in; an input that joined nothing
// stands alone), so that a command can leave untouched what did not join.
std::vector<Geometry> join(const std::vector<Geometry>& geometries, std::vector<std::vector<std::size_t>>* sources);
// The simpler geometries a compound geometry is drawn with (polyline, hatch,
// insert, dimension, leader, table); nothing for every other kind and for an
// insert of a block the document lacks.
std::optional<std::vector<Geometry>> explode(const Geometry& geometry, const ZorvaDocument& doc);

// ---- offset --------------------------------------------------------------------

// The parallel copy at |distance| on the side of the pick.
std::optional<Geometry> offset(const Geometry& geometry, double distance, Vec2 towards);
// Segment by segment, corners re-joined sharp where the offset pieces meet.
std::optional<Geometry> offsetPolyline(const PolylineGeom& polyline, double distance, Vec2 pick);
// A fit-point spline through samples of the path's exact curve moved along
// their normals; a positive distance moves to the left of travel.
std::optional<Geometry> offsetSampled(const CurvePath& path, double distance);
// True when the point lies on the left of the path's direction of travel (for
// a closed path: inside a counter-clockwise or outside a clockwise loop).
bool leftSide(const CurvePath& path, Vec2 point);

// ---- stretch, break, lengthen, reverse -----------------------------------------

// Moves the points of the geometry that lie in the window (edges included);
// kinds without points of their own move whole when their anchor lies in it.
Geometry stretch(const Geometry& geometry, const BBox2& window, Vec2 by);
// Removes the stretch between the two points, or opens the curve at one point
// when they coincide.
std::optional<std::vector<Geometry>> breakAt(const Geometry& geometry, Vec2 first, Vec2 second);
// Changes the length of an open curve at the end nearer the pick; a positive
// delta lengthens (lines, arcs, polylines only), zero or negative shortens.
std::optional<Geometry> lengthen(const Geometry& geometry, Vec2 pick, double delta);
// The same curve run the other way; kinds without a direction come back as given.
Geometry reverse(const Geometry& geometry);

// ---- points on curves ----------------------------------------------------------

// Most points made by one divide or measure; more would not be a drawing edit.
inline constexpr int kMaxCurvePoints = 100000;

std::optional<Vec2> closestPoint(const Geometry& geometry, Vec2 point, const ZorvaDocument* doc = nullptr);
// The unit direction of travel at the curve's point nearest `nearPoint`.
std::optional<Vec2> tangent(const Geometry& geometry, Vec2 nearPoint, const ZorvaDocument* doc = nullptr);
// The point at a fraction (clamped to 0…1) of the curve's length.
std::optional<Vec2> point(const Geometry& geometry, double fraction, const ZorvaDocument* doc = nullptr);
// The points splitting the curve into `count` equal lengths: the inner count − 1
// on an open curve, count points from the start on a closed one. Empty for a
// count below 2 or above kMaxCurvePoints.
std::vector<Vec2> divide(const Geometry& geometry, int count, const ZorvaDocument* doc = nullptr);
// The points at each multiple of the spacing, ends excluded, at most kMaxCurvePoints.
std::vector<Vec2> measure(const Geometry& geometry, double segmentLength, const ZorvaDocument* doc = nullptr);

}  // namespace Modify
}  // namespace zorva
