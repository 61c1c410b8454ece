#pragma once
// Geometric and dimensional constraints between drafting entities: the
// constraint model stored in the document variable GEOMCONSTRAINTS, the map
// from constrained entities to the solver's vector of unknowns, the residual
// equations of every kind, dimension values and expressions, and the solver
// with its rank analysis, freedom count and drag solve.
//
// Only points, lines, circles, arcs and polylines take part; a constraint on
// anything else is dropped by the solver. Nothing here throws: failures come
// back as absent values and reports.

#include "engine/Geometry/Constraints.h"
#include "engine/Math/EnumTable.h"
#include "engine/Math/Vector.h"

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace zorva {

struct Geometry;
struct ZorvaDocument;

enum class ConstraintKind {
    coincident, horizontal, vertical, parallel, perpendicular, collinear, equal, fixed, concentric, tangent,
    pointOnCurve, midpoint, symmetric, distance, horizontalDistance, verticalDistance, length, angle, radius,
    diameter, ratio, lengthDifference,
};

template <>
struct EnumTable<ConstraintKind> {
    using K = ConstraintKind;
    static constexpr std::pair<K, std::string_view> entries[] = {
        {K::coincident, "coincident"},
        {K::horizontal, "horizontal"},
        {K::vertical, "vertical"},
        {K::parallel, "parallel"},
        {K::perpendicular, "perpendicular"},
        {K::collinear, "collinear"},
        {K::equal, "equal"},
        {K::fixed, "fixed"},
        {K::concentric, "concentric"},
        {K::tangent, "tangent"},
        {K::pointOnCurve, "pointOnCurve"},
        {K::midpoint, "midpoint"},
        {K::symmetric, "symmetric"},
        {K::distance, "distance"},
        {K::horizontalDistance, "horizontalDistance"},
        {K::verticalDistance, "verticalDistance"},
        {K::length, "length"},
        {K::angle, "angle"},
        {K::radius, "radius"},
        {K::diameter, "diameter"},
        {K::ratio, "ratio"},
        {K::lengthDifference, "lengthDifference"},
    };
};

bool isDimensional(ConstraintKind kind);

// One point or segment of an entity; what `part` means depends on the geometry.
struct CRef {
    std::int64_t entity = 0;
    std::int64_t part = 0;

    friend bool operator==(const CRef&, const CRef&) = default;
    friend auto operator<=>(const CRef&, const CRef&) = default;
};

struct GeoConstraint {
    std::int64_t id = 0;
    ConstraintKind kind = ConstraintKind::coincident;
    std::vector<CRef> refs;
    // Driving value: drawing units, radians for angle, a factor for ratio;
    // above 0.5 selects inner tangency for two circles.
    std::optional<double> value;
    std::optional<std::string> expression;  // angles in degrees
    std::optional<std::string> name;
    bool reference = false;  // driven: measured, never solved
    std::optional<Vec2> anchor;  // where a fixed constraint holds its point

    friend bool operator==(const GeoConstraint&, const GeoConstraint&) = default;
};

struct ConstraintSet {
    static constexpr std::string_view variable = "GEOMCONSTRAINTS";

    std::vector<GeoConstraint> constraints;  // the order of the equations
    std::int64_t nextID = 1;
    std::map<std::string, std::string> parameters;  // name to expression text
    // Entity id (decimal text) to its parameters as the last solve left them.
    std::map<std::string, std::vector<double>> snapshot;

    friend bool operator==(const ConstraintSet&, const ConstraintSet&) = default;

    // The stored set; the empty set when the variable is missing or malformed.
    static ConstraintSet load(const ZorvaDocument& doc);
    // The stored set, or the message that says why it cannot be read.
    static ConstraintSet parse(std::string_view text);
    // Removes the variable when there are neither constraints nor parameters;
    // keeps the old text when a number cannot be written.
    void save(ZorvaDocument& doc) const;
    // The compact stored text (sorted keys, escaped slashes); nothing when a
    // number is not finite.
    std::optional<std::string> encode() const;

    std::vector<GeoConstraint> constraintsOf(std::int64_t entity) const;
    std::optional<GeoConstraint> named(std::string_view name) const;
    std::string freshName(std::string_view prefix) const;
};

struct SolveReport {
    bool converged = false;
    double residual = 0;
    std::int64_t iterations = 0;
    std::int64_t dof = 0;
    std::int64_t parameters = 0;
    std::int64_t equations = 0;
    std::vector<std::int64_t> redundant;

    friend bool operator==(const SolveReport&, const SolveReport&) = default;
};

namespace Constraints {

// ---- geometry access -------------------------------------------------------------

struct PolylineShape {
    std::int64_t count = 0;
    bool closed = false;
    friend bool operator==(const PolylineShape&, const PolylineShape&) = default;
};
struct PointShape {
    friend bool operator==(const PointShape&, const PointShape&) = default;
};
struct LineShape {
    friend bool operator==(const LineShape&, const LineShape&) = default;
};
struct CircleShape {
    friend bool operator==(const CircleShape&, const CircleShape&) = default;
};
struct ArcShape {
    friend bool operator==(const ArcShape&, const ArcShape&) = default;
};

struct Shape {
    std::variant<PolylineShape, PointShape, LineShape, CircleShape, ArcShape> value;
    friend bool operator==(const Shape&, const Shape&) = default;
};

struct Segment {
    Vec2 a;
    Vec2 b;
    friend bool operator==(const Segment&, const Segment&) = default;
};

struct Circle {
    Vec2 center;
    double radius = 0;
    friend bool operator==(const Circle&, const Circle&) = default;
};

// Where each constrained entity's parameters lie in the vector of unknowns.
struct Access {
    std::map<std::int64_t, std::int64_t> offsets;
    std::map<std::int64_t, Shape> shapes;

    std::optional<Vec2> point(const std::vector<double>& x, const CRef& ref) const;
    std::optional<Segment> segment(const std::vector<double>& x, const CRef& ref) const;
    std::optional<Circle> circle(const std::vector<double>& x, const CRef& ref) const;

    friend bool operator==(const Access&, const Access&) = default;
};

std::vector<std::pair<std::int64_t, Vec2>> points(const Geometry& g);
std::optional<Vec2> point(const Geometry& g, std::int64_t part);
std::optional<Segment> segment(const Geometry& g, std::int64_t part);
std::optional<std::int64_t> segmentPart(const Geometry& g, Vec2 near);
std::optional<std::vector<double>> params(const Geometry& g);
Geometry apply(const std::vector<double>& p, const Geometry& g);
Geometry movePart(const Geometry& g, std::int64_t part, Vec2 to);

struct Unknowns {
    std::vector<double> x;
    Access access;
};
std::optional<Unknowns> vector(const ZorvaDocument& doc, const std::set<std::int64_t>& ids);

// ---- equations ---------------------------------------------------------------------

std::optional<std::vector<double>> residuals(const GeoConstraint& c, const std::vector<double>& x,
                                             const Access& access, std::optional<double> target);
std::optional<double> lengthOf(const std::vector<double>& x, const CRef& ref, const Access& access);

// ---- dimensional values ---------------------------------------------------------------

std::optional<double> measure(const GeoConstraint& c, const ZorvaDocument& doc);
std::optional<double> evaluate(std::string_view expression, const ConstraintSet& set, const ZorvaDocument& doc,
                               std::int64_t depth = 0);
std::optional<double> displayValue(const GeoConstraint& c, const ConstraintSet& set, const ZorvaDocument& doc,
                                   std::int64_t depth = 0);
// The target each constraint's equations are solved for.
std::optional<double> target(const GeoConstraint& c, const ConstraintSet& set, const ZorvaDocument& doc);
// The targets of a list of constraints, in order.
std::vector<std::optional<double>> targets(const std::vector<GeoConstraint>& list, const ConstraintSet& set,
                                           const ZorvaDocument& doc);

// ---- solving --------------------------------------------------------------------------

using ResidualFunction = std::function<std::vector<double>(const std::vector<double>&)>;

// Central differences, step 1e-7 relative (absolute below 1); a column whose
// evaluations change length stays zero.
std::vector<std::vector<double>> jacobian(const ResidualFunction& f, const std::vector<double>& x,
                                          const std::vector<double>& r);
// The step of least weighted norm that cancels the linearised residuals;
// unknowns of infinite weight do not move.
std::optional<std::vector<double>> minNormStep(const std::vector<std::vector<double>>& j,
                                               const std::vector<double>& r, const std::vector<double>& w,
                                               double lambda);
struct RankResult {
    std::int64_t rank = 0;
    std::vector<std::int64_t> redundant;
};
RankResult rankAnalysis(const std::vector<GeoConstraint>& constraints, const std::vector<double>& x,
                        const Access& access, const std::vector<std::optional<double>>& targets);

// Moves the constrained entities so every active constraint holds; `prefer`
// (absent: the entities moved since the last solve) is held as far as the
// constraints allow. Nothing when there is nothing to solve. A solve that
// does not converge leaves the geometry as it was.
std::optional<SolveReport> solve(ZorvaDocument& doc, const std::optional<std::set<std::int64_t>>& prefer,
                                 std::int64_t maxIterations);
// The same solve with the whole system in dense matrices, exactly as first
// written: the yardstick of tests and benchmarks, far too slow for drawings.
std::optional<SolveReport> solveReference(ZorvaDocument& doc, const std::optional<std::set<std::int64_t>>& prefer,
                                          std::int64_t maxIterations);
// Solves when a constrained entity changed since the last solve; whether the
// document changed.
bool updateAll(ZorvaDocument& doc);

struct Freedom {
    std::int64_t dof = 0;
    std::int64_t parameters = 0;
    friend bool operator==(const Freedom&, const Freedom&) = default;
};
Freedom freedom(const ZorvaDocument& doc);
bool isRedundant(const GeoConstraint& candidate, const ZorvaDocument& doc);
// Drags a constrained point towards a target, as far along the way as the
// constraints allow; nothing when the reference names no constrainable point.
std::optional<SolveReport> dragSolve(ZorvaDocument& doc, const CRef& ref, Vec2 to);

}  // namespace Constraints

}  // namespace zorva
