#pragma once
// Operations on the user coordinate frame (the value lives in
// CoordinateFrames.h): making a frame current with a history of the frames it
// replaced, its text form, and conversions between world and frame plan
// coordinates.
//
// The frame is kept in document variables, so it is saved with the drawing
// and travels with undo snapshots:
//   UCSORG   "x,y"        origin, 8 decimals
//   UCSANG   degrees      angle reduced into [0, 360), 10 decimals
//   UCSPREV  "x,y,deg;..." up to ten replaced frames, oldest first

#include "engine/Drafting/CoordinateFrames.h"

#include <optional>
#include <string>
#include <string_view>

namespace zorva::UCSFrameOps {

// Entries kept in UCSPREV.
inline constexpr int historyLength = 10;

// Makes the frame current. With `remember`, the frame it replaces is first
// appended to UCSPREV (even when it equals the new one), the oldest entries
// dropped beyond historyLength.
void apply(const UCSFrame& frame, ZorvaDocument& doc, bool remember);

// "x,y,degrees" with 8, 8 and 10 decimals; the angle is not reduced.
std::string text(const UCSFrame& frame);
// The frame of a text holding exactly three numbers among its comma-separated
// pieces (pieces that are not numbers are skipped); nothing otherwise.
std::optional<UCSFrame> fromText(std::string_view text);

// Within 1e-12 of the world frame (the angle taken modulo a full turn).
bool isWorld(const UCSFrame& frame);

Vec2 toWorld(const UCSFrame& frame, Vec2 local);
Vec2 fromWorld(const UCSFrame& frame, Vec2 world);
Vec2 vectorToWorld(const UCSFrame& frame, Vec2 local);

}  // namespace zorva::UCSFrameOps
