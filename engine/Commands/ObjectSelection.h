#pragma once
// The selection prompt: how a command collects a set of objects (entities
// and building elements alike) before acting on them.
//
// With a pre-selection and PICKFIRST not "0" the pre-selected objects are
// taken without a prompt. Otherwise the prompt loop builds a working set from
// typed ids, picks and the twelve options (All, Last, Previous, Window,
// Crossing, BOX, WPolygon, CPolygon, Fence, Add, Remove, Group); each change
// is mirrored into the editor's selection and reported as "3 found, 5 total".
// Picked objects widen to their whole group unless PICKSTYLE is "0" or the
// group is unselectable (GROUPUNSEL:<name>).

#include "engine/Commands/Editor.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace zorva::ObjectSelection {

using ChangeCallback = std::function<void(const std::vector<std::int64_t>&)>;

// "All", "Last", "Previous", "Window", "Crossing", "BOX", "WPolygon",
// "CPolygon", "Fence", "Add", "Remove", "Group": the capitals are what the
// input parser matches abbreviations against.
const std::vector<std::string>& selectionKeywords();

// The ids chosen at the prompt (Enter ends it); cancel clears the editor's
// selection and throws CommandError::cancelled.
Task<std::vector<std::int64_t>> getSelection(Editor& editor, std::string prompt, ChangeCallback onChange = nullptr);

// Entity ids in document order, then element ids, that the rectangle takes:
// wholly inside, or with `crossing` also crossing it. Entities are found
// through the snapping box index; building elements are tested in turn.
std::vector<std::int64_t> select(const ZorvaDocument& doc, const BBox2& box, bool crossing);
// The same selection testing every entity in turn: the reference the indexed
// one must agree with.
std::vector<std::int64_t> selectByScan(const ZorvaDocument& doc, const BBox2& box, bool crossing);

// The ids in their order, then the other selectable members of their groups.
std::vector<std::int64_t> expandGroups(const ZorvaDocument& doc, const std::vector<std::int64_t>& ids);

}  // namespace zorva::ObjectSelection
