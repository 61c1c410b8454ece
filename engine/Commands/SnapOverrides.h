#pragma once
// One-shot object-snap overrides. Typing a snap word (END, MID, PER, NON...)
// at a point prompt puts that one snap alone in force for the next point: the
// editor asks "of", snaps the answer with only that snap, and hands the
// snapped point to the interrupted prompt. A click that is near an object but
// not near the wanted snap point still finds it, through a search limited to
// the nearest object. The user's settings are back as soon as "of" is
// answered, whatever the answer.

#include "engine/Commands/Editor.h"

#include <map>
#include <optional>
#include <set>
#include <string>

namespace zorva::SnapOverrides {

// Override keyword -> the name used in messages ("END" -> "endpoint"); NON
// has no name.
const std::map<std::string, std::string>& names();

// The answer for the interrupted request after the override keyword (END,
// GCEN, APP, NON...) was typed at it.
Task<CommandInput> resolve(Editor& editor, std::string keyword, InputRequest request);

// The snap kinds in force for the pending point while an override question
// waits; none otherwise.
std::optional<std::set<SnapKind>> modes(const Editor& editor);

// The snap on the object nearest to the point (within `tolerance`), found
// with a tolerance widened to that object's size, so that a click anywhere on
// a line reaches its end. Objects on hidden or frozen layers are skipped;
// locked ones are not, since snapping does not change them.
std::optional<Vec2> objectSnap(const Editor& editor, Vec2 near, const DraftSettings& settings, double tolerance,
                               std::optional<Vec2> base);

}  // namespace zorva::SnapOverrides
