#pragma once
// Point modifiers and one-shot object-snap overrides at point prompts. When a
// user types, in place of a point, a modifier word (FROM a base with an
// offset, M2P the middle of two points, TT a temporary tracking point, INTOF
// the intersection of two objects, RH/RV a point kept horizontal or vertical
// to the last point, .X/.Y/... point filters) or an override such as END,
// the editor hands the word here; the modifier asks the further points it
// needs and answers with the point that replaces the word, or Enter when the
// user gives up. The command that asked never sees the word.

#include "engine/Commands/Editor.h"

#include <optional>
#include <string>
#include <vector>

namespace zorva::PointModifiers {

// Nested modifiers ("FROM" answered with "M2P" ...) beyond this depth answer Enter.
inline constexpr int maxNesting = 16;

// The modifier word ("FROM", "M2P", "TT", "INTOF", "RH", "RV", ".X", ".Y",
// ".XY", ".XZ", ".YZ", ".Z") or "SNAP:" and an override code, resolved at the
// pending request.
Task<CommandInput> resolvePointModifier(Editor& editor, std::string modifier, InputRequest request);

// Where two geometries meet, nearest to `near`: first as they are, then
// extended (lines to their carriers, arcs to their circles).
std::optional<Vec2> intersectionNear(const Geometry& first, const Geometry& second, const ZorvaDocument& doc,
                                     Vec2 near);

// Fills the editor's modifier entry (EditorServices.h).
void installEditorServices();

}  // namespace zorva::PointModifiers
