#pragma once
// Turning dragged objects by quarter turns while their new place is picked.
//
// A move, copy or insertion asks its target point through getRotatablePoint:
// the prompt is marked rotatable, offers the keyword "Turn90" and draws its
// preview with the editor's current dragRotation, so a front-end key bound to
// rotateDrag90 and the typed keyword turn the same drag. The command then
// places the objects with dragTransform, whose quarter-turn sines and cosines
// are exact, so turned coordinates stay exact.

#include "engine/Commands/Editor.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zorva::RotatableDrag {

// The keyword that adds a counter-clockwise quarter turn.
inline constexpr std::string_view turnKeyword = "Turn90";

// The nearest quarter turn as 0, pi/2, pi or 3pi/2 (halves away from zero);
// 0 for an angle that is not finite or too large to count in quarter turns.
double quarterTurn(double angle);

// p -> R(p - from) + to, R the quarter turn nearest `rotation`.
Transform2D dragTransform(Vec2 from, Vec2 to, double rotation);

struct RotatablePoint {
    Editor::PointAnswer answer;
    double rotation = 0;  // radians, a quarter turn

    friend bool operator==(const RotatablePoint&, const RotatablePoint&) = default;
};

// Draws the dragged objects at the cursor, turned by the rotation (radians).
using DragPreview = std::function<std::vector<Geometry>(Vec2 cursor, double rotation)>;

// Whether the pending prompt lets the drag turn.
bool canRotateDrag(const Editor& editor);
// Turns the pending drag a quarter turn; false (and nothing changes) without
// a rotatable prompt. The front-end is told through onPromptChange and onChange.
bool rotateDrag90(Editor& editor, bool clockwise);

// The target point of a drag, starting at the quarter turn nearest
// `rotation`. A point, or a number typed with a base (that distance from the
// base towards the cursor), answers a point; another keyword answers it;
// Enter, text, a selection or a number without a base answer none. Cancel
// throws CommandError::cancelled. The editor's dragRotation is the drag's
// rotation while the prompt runs and 0 after it.
Task<RotatablePoint> getRotatablePoint(Editor& editor, std::string message, std::optional<Vec2> base,
                                       std::vector<std::string> keywords, double rotation, DragPreview preview);

}  // namespace zorva::RotatableDrag
