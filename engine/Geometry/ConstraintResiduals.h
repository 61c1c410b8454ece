#pragma once
// The arithmetic of the constraint equations on entity slots resolved once.
//
// `Constraints::residuals` resolves a constraint's references through the
// maps of `Access` on every call; the component solver resolves them once per
// solve and then evaluates the same residuals thousands of times (central
// differences, line searches). Both go through `residualsAt`, so they compute
// bit for bit the same numbers, and a Jacobian built constraint by constraint
// equals the columns of the whole-system one. Used by the constraint files
// only.

#include "engine/Geometry/GeometricConstraints.h"

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace zorva::Constraints {

// The shape of a geometry that can be constrained.
std::optional<Shape> shapeOf(const Geometry& g);
// Appends an entity to the unknowns as `vector` does; ids must come ascending.
void appendUnknowns(Unknowns& u, std::int64_t id, const Geometry& g, const std::vector<double>& params);

// `targets` of a list given by pointers; `set` is called (once) only when an
// expression has to be evaluated.
std::vector<std::optional<double>> targetsOf(const std::vector<const GeoConstraint*>& list,
                                             const std::function<const ConstraintSet&()>& set,
                                             const ZorvaDocument& doc);

// Where one entity's parameters lie in the vector of unknowns.
struct EntitySlot {
    enum class Kind { polyline, point, line, circle, arc };  // the order of `Shape`
    std::size_t offset = 0;
    std::size_t size = 0;  // number of parameters
    Kind kind = Kind::point;
    std::int64_t vertexCount = 0;  // polylines only
    bool closed = false;
};

// The slot of an entity of `access` inside a vector of `vectorSize`
// unknowns; nothing when the entity is missing from either map or its
// parameters would run past the end.
std::optional<EntitySlot> entitySlot(const Access& access, std::int64_t entity, std::size_t vectorSize);
// The same from the two entries of the maps.
std::optional<EntitySlot> entitySlot(std::int64_t offset, const Shape& shape, std::size_t vectorSize);

std::optional<Vec2> slotPoint(const double* x, const EntitySlot& s, std::int64_t part);
std::optional<Segment> slotSegment(const double* x, const EntitySlot& s, std::int64_t part);
std::optional<Circle> slotCircle(const double* x, const EntitySlot& s);
std::optional<double> slotLength(const double* x, const EntitySlot& s, std::int64_t part);

// No kind reads past its third reference.
inline constexpr std::size_t kConstraintSlots = 3;
using ConstraintSlots = std::array<const EntitySlot*, kConstraintSlots>;

// A constraint's residuals: no kind gives more than two.
struct ResidualValues {
    int count = 0;
    std::array<double, 2> v{};
};

// The residuals of `c` at `x`; slots[i] is the slot of refs[i], null when
// that entity is not in the vector. False when the constraint gives no
// equation (`Constraints::residuals` gives nothing).
bool residualsAt(const GeoConstraint& c, const double* x, const ConstraintSlots& slots, std::optional<double> target,
                 ResidualValues& out);

// Appends the unknowns that `residualsAt` may read for `c`, ascending and
// without repeats: every parameter of a point, line, circle or arc, and of a
// polyline only the vertex a reference names and the one after it.
void dependentColumns(const GeoConstraint& c, const ConstraintSlots& slots, std::vector<std::size_t>& out);

// The step of the central differences for an unknown of this value (the
// Jacobian of the dense solver and of the component solver alike).
inline double differenceStep(double value) { return std::fabs(value) >= 1 ? 1e-7 * std::fabs(value) : 1e-7; }

}  // namespace zorva::Constraints
