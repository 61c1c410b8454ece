#pragma once
// Temporary dimensions of a selected building element: its distances to the
// nearest parallel walls, beams, curtain walls and grid lines on its level,
// one on each side of each measuring direction. A linear element is measured
// across its line from its midpoint; any other element from its first grip,
// in x and in y. Typing a new value moves the element along the dimension
// (the reference stays) as one undo step, "Temporary Dimension".

#include "engine/Commands/Editor.h"
#include "engine/Math/Hash.h"

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace zorva {

struct TemporaryDimension {
    std::int64_t id = 0;         // the element dimensioned
    std::int64_t reference = 0;  // the element measured to
    Vec2 from;                   // foot of the perpendicular on the reference line
    Vec2 to;                     // the element's measuring point
    Vec2 direction;              // unit, from -> to; zero when they coincide

    double value() const { return from.distance(to); }

    friend bool operator==(const TemporaryDimension&, const TemporaryDimension&) = default;
};

void hashAppend(Hasher& h, const TemporaryDimension& d);

namespace TemporaryDimensions {

// Start point and unit direction of a straight wall, beam, curtain wall or
// grid line; none for other elements, curved or bent ones, and zero lengths.
std::optional<std::pair<Vec2, Vec2>> locationLine(const BIMElement& element);

// Side -1 before side +1, per measuring direction; empty for an id that is
// no building element.
std::vector<TemporaryDimension> temporaryDimensions(const Editor& editor, std::int64_t id);

// Moves the element so that the dimension reads `value`; false, and nothing
// changes, for a value not above 0, an element that is gone or not
// selectable, or a move too small to make.
bool applyTemporaryDimension(Editor& editor, const TemporaryDimension& dimension, double value);

}  // namespace TemporaryDimensions

}  // namespace zorva
