#pragma once
// Union, subtract, intersect and xor of sets of straight-edged loops, with
// normalisation (cleaning and orienting loops), net area and containment.
//
// A loop is a list of points, implicitly closed. Insideness is even-odd over
// all loops of a set, so holes are simply further loops. Normalised sets have
// no repeated neighbours, no closing duplicate, no loop below 3 points or
// with |area| <= 1e-12, outer loops counter-clockwise and holes clockwise.
// Arcs must be flattened by the caller (`loops(of:)` does it for geometry).
//
// `apply` runs the stages below in order; they are public so that tests and
// callers with special needs can run them alone.

#include "engine/Math/EnumTable.h"
#include "engine/Math/Hash.h"
#include "engine/Math/Vector.h"

#include <array>
#include <optional>
#include <string_view>
#include <vector>

namespace zorva {

struct Geometry;
struct ZorvaDocument;

namespace PolygonBoolean {

using Loop = std::vector<Vec2>;
using LoopSet = std::vector<Loop>;

// `unionWith` is "union" (a C++ keyword).
enum class Op { unionWith, subtract, intersect, xorWith };

inline constexpr std::array<Op, 4> allOps{Op::unionWith, Op::subtract, Op::intersect, Op::xorWith};

// A directed segment.
struct Edge {
    Vec2 a;
    Vec2 b;

    friend bool operator==(const Edge&, const Edge&) = default;
};

// The combined set, normalised.
LoopSet apply(Op op, const LoopSet& a, const LoopSet& b);
// Cleans every loop (non-finite points and near-duplicate neighbours go),
// drops degenerate loops and orients the rest by nesting depth.
LoopSet normalize(const LoopSet& set);
// Net area of the normalised set: outer loops count positive, holes negative.
double area(const LoopSet& set);
// Even-odd containment in the set as given.
bool contains(const LoopSet& set, Vec2 point);
// A hatch's boundary loops, or the one closed outline of a closed curve;
// nothing for geometry that encloses nothing. The document is not read.
std::optional<LoopSet> loops(const Geometry& geometry, const ZorvaDocument* doc = nullptr);

// ---- the stages of apply -----------------------------------------------------

// Drops points within 1e-9 (both coordinates) of the last kept one and a
// closing duplicate of the first.
Loop dedupe(const Loop& loop);
// The edges of every loop of 3 points or more, closing edge included.
std::vector<Edge> edges(const LoopSet& set);
// Each edge cut where the other edges cross it or overlap it; pieces of
// length tol or less are lost (chain bridges the gaps).
std::vector<Edge> split(const std::vector<Edge>& edges, const std::vector<Edge>& by, double tol);
// Edges joined end to start into loops on a grid of cell 100·tol; at a fork
// the walk takes the sharpest right turn.
LoopSet chain(const std::vector<Edge>& edges, double tol);
// Removes vertices where the loop runs straight on (reversals stay), never
// below 3 points.
Loop simplify(const Loop& loop);

}  // namespace PolygonBoolean

template <>
struct EnumTable<PolygonBoolean::Op> {
    using O = PolygonBoolean::Op;
    static constexpr std::pair<O, std::string_view> entries[] = {
        {O::unionWith, "union"}, {O::subtract, "subtract"}, {O::intersect, "intersect"}, {O::xorWith, "xor"}};
};

// Feeds the raw text, so the hash does not depend on the case order.
void hashAppend(Hasher& h, PolygonBoolean::Op op);

}  // namespace zorva
