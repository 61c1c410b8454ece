#pragma once
// Picking tools of a graphical front-end and of nudging: the objects under
// the cursor ordered for selection cycling, cycling through them with
// repeated clicks, freehand lasso selection, and nudging the selection by
// small steps, each nudge one undo step ("Nudge").
//
// The search radius is the editor's pick tolerance unless given. Objects on
// hidden, frozen or locked layers, entities hidden by a drafting view's
// isolation, and elements off the current level or filtered out by worksets,
// design options or systems are never under the cursor.

#include "engine/Commands/Editor.h"

#include <cstdint>
#include <optional>
#include <set>
#include <vector>

namespace zorva::PickingTools {

// Ids within the tolerance, nearest first; of two at the same distance the
// newer (larger id) comes first.
std::vector<std::int64_t> pickCandidates(const Editor& editor, Vec2 at, std::optional<double> tolerance);

// The next candidate at a click: the nearest on a new spot, the one after the
// last returned when the click is within the tolerance of the previous one.
// Remembered in Editor::pickCycle; forgotten when nothing is under the cursor.
std::optional<std::int64_t> cyclePick(Editor& editor, Vec2 at, std::optional<double> tolerance);

// The ids a freehand lasso takes on the current level. Without an explicit
// mode a counter-clockwise lasso crosses and a clockwise one takes a window;
// a lasso without area takes nothing.
std::vector<std::int64_t> selectLasso(const Editor& editor, const std::vector<Vec2>& lasso,
                                      std::optional<bool> crossing);

// Adds the lasso's ids (widened to whole groups) to the selection, or removes
// them; returns that set.
std::set<std::int64_t> applyLasso(Editor& editor, const std::vector<Vec2>& lasso, bool remove,
                                  std::optional<bool> crossing);

// Drawing units of a nudge: the grid spacing while grid snap is on,
// otherwise the pixels at the pick tolerance's scale (which stands for 6 pixels).
double nudgeStep(const Editor& editor, double pixels);

// Moves the selected objects on editable layers by the offset as one undo
// step; the number of objects moved. The selection is kept.
std::int64_t nudgeSelection(Editor& editor, Vec2 by);

}  // namespace zorva::PickingTools
