#pragma once
// Alignment guides: a point near the cursor that lines up with the current
// coordinate frame, through the base point or through reference points, and
// the guide lines that explain it. Stand-alone: reads no document, keeps no
// state.

#include "engine/Math/EnumTable.h"
#include "engine/Math/Hash.h"
#include "engine/Math/Vector.h"

#include <optional>
#include <string_view>
#include <utility>
#include <vector>

namespace zorva::AlignmentGuides {

enum class Kind {
    onAxisX,        // the frame's X axis through the base
    onAxisY,        // the frame's Y axis through the base
    parallel,       // parallel to the reference direction through the base
    perpendicular,  // perpendicular to the reference direction through the base
    fromPoint,      // the frame's X or Y axis through one of the given points
};

struct Guide {
    Kind kind = Kind::onAxisX;
    Vec2 from;  // the base or the point the guide runs through
    Vec2 to;    // the proposed point

    friend bool operator==(const Guide&, const Guide&) = default;
};

struct Result {
    Vec2 point;
    std::vector<Guide> guides;  // one, or two crossing at the point

    friend bool operator==(const Result&, const Result&) = default;
};

void hashAppend(Hasher& h, const Guide& v);

// The guide whose line passes nearest the cursor, within `tolerance` (model
// units), or the crossing of it with the next nearest guide when that lies
// within 1.5 × tolerance of the cursor. `ucsAngle` is the frame's X axis in
// radians; `reference` any non-zero direction (typically the previous
// segment's). Nothing when no guide passes near enough.
std::optional<Result> infer(Vec2 cursor, std::optional<Vec2> base, double ucsAngle, std::optional<Vec2> reference,
                            const std::vector<Vec2>& points, double tolerance);

}  // namespace zorva::AlignmentGuides

namespace zorva {

template <>
struct EnumTable<AlignmentGuides::Kind> {
    using K = AlignmentGuides::Kind;
    static constexpr std::pair<K, std::string_view> entries[] = {
        {K::onAxisX, "onAxisX"},
        {K::onAxisY, "onAxisY"},
        {K::parallel, "parallel"},
        {K::perpendicular, "perpendicular"},
        {K::fromPoint, "fromPoint"},
    };
};

}  // namespace zorva
