// The architecture command table: fifty rows in ten groups, then the slots
// of the building and modelling groups that folders above the editor fill at
// start-up. Each row's body is looked up when the command runs, so a body
// handed in after the registry was filled still answers.

#include "engine/Commands/ArchitectureCommands.h"

#include "engine/Math/TextCase.h"

#include <map>
#include <mutex>
#include <utility>

namespace zorva::ArchitectureCommands {

namespace {

std::map<std::string, CommandBody>& architectureBodies() {
    static std::map<std::string, CommandBody> table;
    return table;
}

struct LaterGroupSlot {
    std::string name;
    GroupSource source;
};

std::vector<LaterGroupSlot>& laterGroupSlots() {
    static std::vector<LaterGroupSlot> slots = [] {
        std::vector<LaterGroupSlot> out;
        for (const char* name : {"ModelingCommands.all", "BIMExtCommands.all", "BIMDetailCommands.all",
                                 "BIMSystemCommands.all", "BIMMoreCommands.all", "Round7ViewCommands.all",
                                 "Round7Commands.all", "Round7ModelingCommands.all", "Round7FormCommands",
                                 "FeatureCommands9.all", "SurfaceCommands9.all", "ModelingTools9", "BIMCommands9.all",
                                 "SCADObjectCommands.scadObject", "Round11Commands.all", "Round12Commands"})
            out.push_back({name, {}});
        return out;
    }();
    return slots;
}

// Runs the body handed in for the command, or reports that there is none yet.
Task<void> runArchitectureBody(Editor& ed, std::string name) {
    const auto& table = architectureBodies();
    auto it = table.find(name);
    CommandBody body = it != table.end() ? it->second : notAvailableYet(name);
    co_await body(ed);
}

CommandDef architectureRow(std::string name, std::vector<std::string> aliases, std::string category,
                           std::string summary, bool modifies = true) {
    CommandDef def(std::move(name), std::move(aliases), std::move(category), std::move(summary), modifies, {});
    def.run = [key = def.name](Editor& ed) { return runArchitectureBody(ed, key); };
    return def;
}

}  // namespace

void setBody(std::string_view name, CommandBody body) {
    auto& table = architectureBodies();
    const std::string key = TextCase::upper(name);
    if (body) table.insert_or_assign(key, std::move(body));
    else table.erase(key);
}

const std::vector<std::string>& laterGroupNames() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> out;
        for (const auto& slot : laterGroupSlots()) out.push_back(slot.name);
        return out;
    }();
    return names;
}

bool setLaterGroup(std::string_view name, GroupSource source) {
    for (auto& slot : laterGroupSlots())
        if (slot.name == name) {
            slot.source = std::move(source);
            return true;
        }
    return false;
}

std::vector<CommandDef> walls() {
    return {
        architectureRow("WALL", {"WA"}, "Architecture",
                        "Draws a chain of joined walls (thickness, height, justification, type, arcs)."),
        architectureRow("CURTAINWALL", {"CW", "CURTAIN"}, "Architecture", "Draws glazed curtain walls with mullion grids."),
        architectureRow("WALLBYLINES", {"WALLFROMLINES", "WBL"}, "Architecture",
                        "Converts selected lines, arcs, polylines, splines and ellipses into walls (curves become chains of arc walls)."),
        architectureRow("WALLJOIN", {"WJ", "WALLCLEANUP"}, "Architecture",
                        "Joins wall ends that nearly meet (extends/trims them to their intersection)."),
    };
}

std::vector<CommandDef> openings() {
    return {
        architectureRow("DOOR", {"DOORS"}, "Architecture", "Places doors in walls (default 900×2100)."),
        architectureRow("WINDOW", {"WIN"}, "Architecture", "Places windows in walls (default 1200×1200, sill 900)."),
        architectureRow("OPENING", {"WALLOPENING"}, "Architecture", "Cuts empty openings in walls."),
    };
}

std::vector<CommandDef> horizontals() {
    return {
        architectureRow("SLAB", {"FLOOR", "SB"}, "Architecture",
                        "Creates a floor slab from points, a closed object or the walls around a point."),
        architectureRow("CEILING", {"CEIL"}, "Architecture",
                        "Creates a ceiling from points, a closed object or the walls around a point."),
        architectureRow("ROOF", {"RF"}, "Architecture", "Creates a flat, shed, gable or hip roof from a footprint."),
    };
}

std::vector<CommandDef> structure() {
    return {
        architectureRow("STAIR", {"STAIRS"}, "Architecture",
                        "Creates straight, L, U or spiral stairs between levels (width, rise or top level, risers, tread, landings)."),
        architectureRow("RAILING", {"RAIL"}, "Architecture",
                        "Draws a railing along a path, or on both sides of a Stair's flights (sloped, following the stair)."),
        architectureRow("COLUMN", {"COLUMNS"}, "Architecture",
                        "Places structural columns (rectangular or round); Grids places one at every grid intersection, hosted so it follows the grids."),
        architectureRow("BEAM", {}, "Architecture",
                        "Draws structural beams between points, or between picked columns (Columns: top of beam at the column tops)."),
    };
}

std::vector<CommandDef> spaces() {
    return {
        architectureRow("ROOM", {"SPACE", "RM"}, "Architecture",
                        "Places rooms bounded by walls (pick inside) or by points; reports area."),
        architectureRow("GRID", {"GRIDLINE", "GR"}, "Architecture",
                        "Places structural grid lines (straight, Arc through 3 points or Multi-segment), auto-labelled 1,2,3 (vertical) and A,B,C (horizontal)."),
        architectureRow("COMPONENT", {"FURNITURE", "COMP", "FURN"}, "Architecture",
                        "Places parametric furniture, fixtures, casework, cars and plants from the library (or a custom box); size flexes the family."),
        architectureRow("LEVEL", {"LEVELS", "LV"}, "Architecture",
                        "Lists, creates, sets, renames and deletes levels; sets elevation and height."),
    };
}

std::vector<CommandDef> management() {
    return {
        architectureRow("BUILDING", {"MASS", "QUICKBUILDING"}, "Architecture",
                        "Quick massing: a rectangle becomes walls, floor slabs and a roof on one or more storeys; Mass turns 3D solids (conceptual masses) into mass floors or walls/floors/roofs by face."),
        architectureRow("SCHEDULE", {"SCH"}, "Architecture",
                        "Creates a schedule table (walls, doors, windows, rooms, slabs…) or prints it; Define/Edit/Export/Import/Place manage stored schedules (fields, filters, sorting, grouping, totals, round-trip editing, CSV/XLSX, sheets)."),
        architectureRow("SETPROP", {"SP", "SETPROPERTY"}, "Architecture", "Sets any property of objects: SETPROP #12 height 2800."),
        architectureRow("PROPERTIES", {"PR", "PROPS", "GETPROP"}, "Architecture",
                        "Shows the properties of the selected object(s).", false),
    };
}

CommandDef rampCommand() {
    return architectureRow("RAMP", {}, "Architecture",
                           "Creates a sloped ramp (straight or along a path with turns), with landings between flights; warns above 1:12.");
}
CommandDef slabSlopeCommand() {
    return architectureRow("SLABSLOPE", {"SLOPEARROW", "SLOPE"}, "Architecture",
                           "Slopes a slab by a slope arrow (low point, high point, rise) or angle; Flat resets.");
}
CommandDef foundationCommand() {
    return architectureRow("FOUNDATION", {"FOOTING", "FNDN"}, "Structure",
                           "Creates strip footings under walls, isolated footings under columns, or pads from points.");
}
CommandDef nicheCommand() {
    return architectureRow("NICHE", {"RECESS"}, "Architecture", "Cuts a recess of a given depth into one face of a wall.");
}
CommandDef wallSweepCommand() {
    return architectureRow("WALLSWEEP", {"SWEEPWALL", "CORNICE", "SKIRTING"}, "Architecture",
                           "Adds cornices, skirting boards or string courses along wall faces, Reveals (grooves cut into the faces), or removes them.");
}
CommandDef curtainGridCommand() {
    return architectureRow("CWGRID", {"CURTAINGRID"}, "Architecture",
                           "Edits a curtain wall grid: add/remove grid lines, panels (glass, solid, spandrel, louvre, empty, door, double door), mullion types, uniform spacing.");
}
CommandDef roomSeparatorCommand() {
    return architectureRow("ROOMSEPARATOR", {"ROOMSEP", "RSL"}, "Architecture",
                           "Draws room separation lines (virtual room boundaries used by ROOM, SLAB Walls, ROOMUPDATE).");
}
CommandDef roomUpdateCommand() {
    return architectureRow("ROOMUPDATE", {"UPDATEROOMS", "RU"}, "Architecture",
                           "Recomputes the boundaries and areas of rooms placed by picking, after walls or separation lines changed.");
}
CommandDef areaPlanCommand() {
    return architectureRow("AREAPLAN", {"AREABOUNDARY", "GROSSAREA"}, "Architecture",
                           "Creates area plan boundaries (Gross, Rentable or custom schemes) and reports totals per scheme.");
}
CommandDef phaseCommand() {
    return architectureRow("PHASE", {"PHASES", "PHASING"}, "Architecture",
                           "Manages construction phases: list, new, current phase, filter, created/demolished phase of objects.");
}

std::vector<CommandDef> extendedBIM() {
    return {rampCommand(),         slabSlopeCommand(),     foundationCommand(), nicheCommand(),
            wallSweepCommand(),    curtainGridCommand(),   roomSeparatorCommand(), roomUpdateCommand(),
            areaPlanCommand(),     phaseCommand()};
}

CommandDef openingTypeCommand() {
    return architectureRow("OPENINGTYPE", {"DOORTYPE", "WINDOWTYPE", "TYPECATALOG"}, "Architecture",
                           "Door/window type catalog: list, new, set type parameters and sub-parts (mullions, transoms, threshold), formulas, apply to openings, delete, import CSV.");
}
CommandDef tagCommand() {
    return architectureRow("TAG", {"TAGBYCATEGORY", "ELEMENTTAG"}, "Annotate",
                           "Tags a door, window, room or element with a live label (mark, type, name, area, keynote…).");
}
CommandDef tagAllCommand() {
    return architectureRow("TAGALL", {"TAGALLNOTTAGGED"}, "Annotate",
                           "Tags every untagged door, window and/or room on the current level.");
}
CommandDef openingSizesCommand() {
    return architectureRow("OPENINGSIZES", {"DOORWINDOWSIZES", "QUOTAINFISSI"}, "Annotate",
                           "Places live width × height labels on doors/windows of the current level. Configurable units and text height; Automatic labels new openings; Off disables automatic labels.");
}
CommandDef marksCommand() {
    return architectureRow("MARKS", {"RENUMBER", "NUMBEROPENINGS"}, "Annotate",
                           "Renumbers door and window marks per level in reading order (D01…, W01…), or sets a mark.");
}
CommandDef keynoteCommand() {
    return architectureRow("KEYNOTE", {"KN"}, "Annotate",
                           "Keynotes: define keys, assign them to elements with a keynote tag, and place a keynote legend table.");
}
CommandDef sectionCommand() {
    return architectureRow("SECTION", {"SECTIONLINE", "SECTIONMARK"}, "View",
                           "Places a section line (A–A…) in plan; section views and sheets use the current section.");
}
CommandDef viewDrawCommand() {
    return architectureRow("VIEWDRAW", {"DRAWINGVIEW", "SECTIONVIEW", "ELEVATIONVIEW"}, "View",
                           "Places an elevation or section of the model as a 2D drawing (with level heads and grid bubbles) in model space.");
}
CommandDef viewUpdateCommand() {
    return architectureRow("VIEWUPDATE", {"UPDATEVIEWS"}, "View",
                           "Regenerates all placed elevation/section drawing views from the current model.");
}

std::vector<CommandDef> documentation() {
    return {openingTypeCommand(), tagCommand(),     tagAllCommand(),  openingSizesCommand(), marksCommand(),
            keynoteCommand(),     sectionCommand(), viewDrawCommand(), viewUpdateCommand()};
}

std::vector<CommandDef> multiStorey() {
    return {
        architectureRow("COPYTOLEVEL", {"PASTEALIGNED", "COPYLEVELS", "CTL"}, "Architecture",
                        "Copies selected building elements to other levels, aligned in plan (hosted doors and windows follow their walls)."),
        architectureRow("WALLTOP", {"WALLCONSTRAINT", "TOPCONSTRAINT", "WT"}, "Architecture",
                        "Sets the top constraint of walls (a level with offset, the next level, or an unconnected height) and their shape: elevation Profile or Gable, Slant, Taper, Reset."),
        architectureRow("WALLATTACH", {"ATTACHWALL", "WALLDETACH"}, "Architecture",
                        "Attaches the top of walls to a roof or slab soffit, or the base to a slab top; Detach removes the attachment."),
        architectureRow("ROOMBOUNDING", {"ROOMBOUND", "RBOUND"}, "Architecture",
                        "Sets whether walls, curtain walls and columns bound rooms (used by ROOM, ROOMUPDATE and SLAB Walls)."),
        architectureRow("DATUMS3D", {"SHOWDATUMS", "LEVELS3D", "GRIDS3D"}, "View",
                        "Shows or hides levels and grids (with heads) in the 3D view."),
        architectureRow("STAIRCHECK", {"CHECKSTAIRS", "STAIRRULES"}, "Architecture",
                        "Checks stairs against riser, going, 2R+G, width, flight-length and landing rules.", false),
    };
}

std::vector<CommandDef> sheetViews() {
    return {
        architectureRow("INTERIORELEV", {"INTERIORELEVATION", "IELEV", "ROOMELEVATIONS"}, "View",
                        "Places a 4-way interior elevation marker in a room and draws its four interior elevations (A–D)."),
        architectureRow("CALLOUT", {"DETAILCALLOUT", "CALL"}, "View",
                        "Draws a callout (boundary, leader and numbered bubble) in plan and places the enlarged detail view it refers to."),
        architectureRow("VIEWTITLE", {"VIEWTITLES", "VPTITLE"}, "Layout",
                        "Adds or refreshes view titles (number bubble, name, scale) under every viewport of a sheet."),
    };
}

std::vector<CommandDef> all() {
    std::vector<CommandDef> out;
    auto append = [&out](std::vector<CommandDef> group) {
        for (auto& def : group) out.push_back(std::move(def));
    };
    for (auto* group : {walls, openings, horizontals, structure, spaces, management, extendedBIM, documentation,
                        multiStorey, sheetViews})
        append(group());
    for (const auto& slot : laterGroupSlots())
        if (slot.source) append(slot.source());
    return out;
}

}  // namespace zorva::ArchitectureCommands
