#pragma once
// The architecture commands: the fifty command rows of the building, view and
// documentation commands, the list that joins them with the building and
// modelling groups of the folders above the editor, the small routines their
// bodies share, and the reader of delimited text that schedules use.
//
// The table never depends on the bodies. A row whose body has not been built
// answers "<NAME> is not available yet."; the folder that builds it hands the
// body in at start-up (`setBody`), and the later groups fill their slot
// (`setLaterGroup`), so this file names no folder above the editor.

#include "engine/Commands/CommandDef.h"
#include "engine/Commands/Task.h"
#include "engine/Math/Vector.h"
#include "engine/Model/Entity.h"
#include "engine/Model/NamedViews.h"
#include "engine/Render/DrawList.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zorva {

class Editor;
struct BIMGeometry;
struct Entity;
struct Level;
struct ZorvaDocument;

namespace ArchitectureCommands {

// ---- the table ---------------------------------------------------------------
// The own groups then the sixteen later groups, in their fixed order.
std::vector<CommandDef> all();

std::vector<CommandDef> walls();
std::vector<CommandDef> openings();
std::vector<CommandDef> horizontals();
std::vector<CommandDef> structure();
std::vector<CommandDef> spaces();
std::vector<CommandDef> management();
std::vector<CommandDef> extendedBIM();
std::vector<CommandDef> documentation();
std::vector<CommandDef> multiStorey();
std::vector<CommandDef> sheetViews();

CommandDef rampCommand();
CommandDef slabSlopeCommand();
CommandDef foundationCommand();
CommandDef nicheCommand();
CommandDef wallSweepCommand();
CommandDef curtainGridCommand();
CommandDef roomSeparatorCommand();
CommandDef roomUpdateCommand();
CommandDef areaPlanCommand();
CommandDef phaseCommand();
CommandDef openingTypeCommand();
CommandDef tagCommand();
CommandDef tagAllCommand();
CommandDef openingSizesCommand();
CommandDef marksCommand();
CommandDef keynoteCommand();
CommandDef sectionCommand();
CommandDef viewDrawCommand();
CommandDef viewUpdateCommand();

// The body of one own command (by its name, any case). Set at start-up only,
// before the shared registry is filled; an empty body restores the notice.
void setBody(std::string_view name, CommandBody body);

// The later groups, one slot each, in the order `all` appends them:
// "ModelingCommands.all", "BIMExtCommands.all", "BIMDetailCommands.all",
// "BIMSystemCommands.all", "BIMMoreCommands.all", "Round7ViewCommands.all",
// "Round7Commands.all", "Round7ModelingCommands.all", "Round7FormCommands",
// "FeatureCommands9.all", "SurfaceCommands9.all", "ModelingTools9",
// "BIMCommands9.all", "SCADObjectCommands.scadObject", "Round11Commands.all",
// "Round12Commands". An empty slot adds nothing.
using GroupSource = std::function<std::vector<CommandDef>()>;
const std::vector<std::string>& laterGroupNames();
// Fills the slot of that name; false when there is no such slot. Start-up only.
bool setLaterGroup(std::string_view name, GroupSource source);

// ---- shared routines of the bodies ---------------------------------------------
// A closed polygon from its first point on: points, distances toward the
// cursor, Undo and Close. Nothing for fewer than three vertices or no area.
Task<std::optional<std::vector<Vec2>>> polygonInput(Editor& ed, Vec2 first);
// The outline of a picked closed entity; "Not a closed object." otherwise.
Task<std::optional<std::vector<Vec2>>> selectBoundary(Editor& ed);
// A floor outline from the walls around a point, or from picked walls.
Task<std::optional<std::vector<Vec2>>> wallsBoundary(Editor& ed, bool outside);
// Ids of the building elements of one kind the user selects.
Task<std::vector<std::int64_t>> elements(Editor& ed, std::string message,
                                         std::function<bool(const BIMGeometry&)> accepts);

// "next", a level name (any case) or a level id; nothing otherwise.
std::optional<std::int64_t> topLevelID(const ZorvaDocument& doc, std::string_view spec, std::int64_t from);
std::optional<Level> levelLookup(const ZorvaDocument& doc, std::string_view text);
// Reversed when its signed area is negative.
std::vector<Vec2> ccw(std::vector<Vec2> points);
std::optional<std::string> wallMaterial(const ZorvaDocument& doc, const std::optional<std::string>& typeName);
// Room separation lines of one level, in document order.
std::vector<Geometry> separators(const ZorvaDocument& doc, std::int64_t level);
std::optional<ViewKind> viewKind(std::string_view text);
// A draw list as plain entities (id 0, layer "0", colours over white).
std::vector<Entity> entities(const std::vector<DrawEntry>& entries);
// Draw entries cut to a box; every entry stays, maybe empty.
std::vector<DrawEntry> clip(const std::vector<DrawEntry>& entries, const BBox2& box);

// ---- delimited text ------------------------------------------------------------
// Rows of cells; a comma and a semicolon both end a cell, quotes group. Never fails.
std::vector<std::vector<std::string>> parseCSV(std::string_view text);

}  // namespace ArchitectureCommands
}  // namespace zorva
