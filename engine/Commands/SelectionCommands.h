#pragma once
// The selection commands: nine commands of the "Select" category that work
// out a list of object ids and make it the editor's selection (QSELECT,
// FILTER, SELECTSIMILAR, SELECTINVERT, SELECTLAYER, SELECTTYPE, SELECTCHAIN,
// SELECTINTERSECTING, SELSET), and the steps they share.
//
// Bodies live by subject: SelectionCommandsQuery.cpp (quick select and
// filters), SelectionCommandsSimilar.cpp (similar, inverse, by layer, by
// type), SelectionCommandsChain.cpp (chains, intersecting objects, named
// sets). What an object's property is, which words name which types and when
// two objects are alike are the object queries' (engine/Drafting/ObjectQuery.h,
// SelectSimilar.h); these commands only choose the pool and apply the result.
//
// Document variables of the group: "FILTER:<NAME>" (a saved expression as
// typed), "SELSET:<NAME>" (ids ascending, joined by ","), SELECTSIMILARMODE
// (the similarity bits) and CHAINTOL (the end-point tolerance of chains).

#include "engine/Commands/CommandDef.h"
#include "engine/Drafting/SelectSimilar.h"
#include "engine/Math/Vector.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zorva {

class Editor;
struct Geometry;
struct ZorvaDocument;

namespace SelectionCommands {

// ---- the command table ----

CommandDef qselect();
CommandDef filter();
CommandDef selectSimilar();
CommandDef invert();
CommandDef byLayer();
CommandDef byType();
CommandDef chain();
CommandDef intersecting();
CommandDef selset();
// The nine rows above, in that order.
std::vector<CommandDef> all();

// ---- shared steps ----

// The ids the selection commands may select: entities on a layer that is
// missing from the table or is visible, thawed and unlocked, in document
// order; then elements passing the same test on the current level.
std::vector<std::int64_t> candidates(const ZorvaDocument& doc);
std::vector<std::int64_t> candidates(const Editor& editor);

// Applies the ids by mode: "Append" adds them, "Exclude" removes them from a
// non-empty selection, anything else replaces the selection. Then the
// previous selection becomes the new one and
// "<n> object(s) matched; <m> selected." is printed.
void applyResult(Editor& editor, const std::vector<std::int64_t>& ids, std::string_view mode);

// "type only", or "type, " and the names of the set bits (Color, Layer, ...).
std::string describe(ObjectQuery::SimilarMode mode);
// A raw value 0..255, or words (color/c, layer/la, linetype/lt,
// ltscale/lts, lineweight/lw, plotstyle, style/s, name/n, none, type)
// separated by commas or spaces; nothing when a piece is neither.
std::optional<ObjectQuery::SimilarMode> parseMode(std::string_view text);
// SELECTSIMILARMODE when it holds a whole decimal integer, else 130.
ObjectQuery::SimilarMode similarMode(const ZorvaDocument& doc);

// ---- helpers the bodies share ----

// A decimal integer with an optional sign and nothing else.
std::optional<std::int64_t> wholeInteger(std::string_view text);
// The pieces between commas, spaces and tabs trimmed, empty ones dropped.
std::vector<std::string> listPieces(std::string_view text);
// The entity's layer, else the element's, else "".
std::string layerOf(const ZorvaDocument& doc, std::int64_t id);
// The candidate layer test without the level test: the object's layer is
// missing from the table, or visible, thawed and unlocked.
bool onEditableLayer(const ZorvaDocument& doc, std::int64_t id);
// Awaits the body; when one of its prompts is cancelled the selection is put
// back as it was before the body began, then the cancellation goes on.
Task<void> keepingSelectionOnCancel(Editor& ed, Task<void> body);

// ---- command bodies ----

Task<void> qselectCommand(Editor& ed);
Task<void> filterCommand(Editor& ed);
Task<void> selectSimilarCommand(Editor& ed);
Task<void> invertCommand(Editor& ed);
Task<void> byLayerCommand(Editor& ed);
Task<void> byTypeCommand(Editor& ed);
Task<void> chainCommand(Editor& ed);
Task<void> intersectingCommand(Editor& ed);
Task<void> selsetCommand(Editor& ed);

}  // namespace SelectionCommands

namespace SelectionTools {

// Decimal integers (optional sign) between commas, spaces and tabs trimmed;
// pieces that are no integer are skipped; order and repeats kept.
std::vector<std::int64_t> ids(std::string_view text);

// Start and end of an open curve (line, arc, open elliptical arc, open
// polyline, open spline); nothing for closed curves and other kinds.
std::optional<std::pair<Vec2, Vec2>> endPoints(const Geometry& geometry);

// The entities joined end to end with the start entity, through any number of
// others, ends within `tolerance` of each other; in document order. Empty
// when the id names no entity; the start alone when it has no open ends.
std::vector<std::int64_t> chain(std::int64_t from, const ZorvaDocument& doc, double tolerance);

// CHAINTOL when it reads as a finite number (raised to at least 1e-9), else 1e-6.
double chainTolerance(const ZorvaDocument& doc);

}  // namespace SelectionTools

}  // namespace zorva
