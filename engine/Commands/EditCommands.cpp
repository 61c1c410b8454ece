#include "engine/Commands/EditCommands.h"

#include "engine/Commands/Editor.h"
#include "engine/Commands/PickHelpers.h"
#include "engine/Model/Document.h"


namespace zorva {

namespace ModifyCommands {

namespace {

CommandDef modify(std::string name, std::vector<std::string> aliases, std::string summary, CommandBody body) {
    return CommandDef(std::move(name), std::move(aliases), "Modify", std::move(summary), true, std::move(body));
}

}  // namespace

std::vector<CommandDef> edits() {
    return {
        modify("ERASE", {"E", "DELETE"}, "Removes objects from the drawing.", eraseCommand),
        modify("EXPLODE", {"X"}, "Breaks compound objects (polylines, blocks, hatches, dimensions) into their parts.",
               explodeCommand),
        modify("JOIN", {"J"}, "Joins lines, arcs and polylines at their end points.", joinCommand),
        modify("OFFSET", {"O"}, "Creates parallel copies of lines, arcs, circles and polylines.", offsetCommand),
        modify("TRIM", {"TR"}, "Trims objects at cutting edges (all objects are cutting edges by default).",
               trimCommand),
        modify("EXTEND", {"EX"}, "Extends objects to meet boundary edges (all objects by default).", extendCommand),
        modify("FILLET", {"F"}, "Rounds the corner between two objects (radius 0 = sharp corner).", filletCommand),
        modify("CHAMFER", {"CHA"}, "Bevels the corner between two lines (distance or length/angle method).",
               chamferCommand),
        modify("BREAK", {"BR"}, "Breaks an object between two points.", breakCommand),
        modify("BREAKATPOINT", {"BRP"}, "Breaks an object into two at a single point.", breakAtPointCommand),
    };
}

std::vector<CommandDef> curveEdits() {
    return {
        modify("LENGTHEN", {"LEN"}, "Changes the length of lines, arcs and open polylines (Delta/Percent/Total).",
               lengthenCommand),
        modify("DIVIDE", {"DIV"}, "Places points or blocks at equal intervals along an object.", divideCommand),
        modify("MEASURE", {"ME"}, "Places points or blocks at measured intervals along an object.", measureCommand),
        modify("REVERSE", {}, "Reverses the vertex order of lines, polylines, splines and arcs.", reverseCommand),
        modify("PEDIT", {"PE"}, "Edits polylines: close/open, join, width, spline, decurve, reverse.", peditCommand),
    };
}

}  // namespace ModifyCommands

namespace ModifyToolCommands {

std::vector<CommandDef> all() {
    using ModifyCommands::modify;
    return {
        modify("EXTENDBY", {"TRIMBY", "LENGTHENBY"},
               "Extends (positive) or trims (negative) curves by an amount at the picked end: lines, arcs, polylines, "
               "ellipses, splines.",
               extendByCommand),
        modify("BREAKALL", {"BREAKATINTERSECTIONS", "DIVIDEATINTERSECTIONS"},
               "Breaks the selected objects at every intersection with each other.", breakAllCommand),
        modify("LINEGAP", {"GAPS", "CROSSINGGAP"},
               "Cuts gaps in the selected objects where other objects cross them (crossing display).", lineGapCommand),
        modify("CLIPPOLY", {"CLIPWITHPOLYGON", "CLIPBOUNDARY"},
               "Clips the selected curves with a closed boundary, keeping the parts Inside or Outside.", clipPolyCommand),
        modify("WELD", {"MERGECURVES"},
               "Merges curves touching end to end (lines, arcs, polylines, splines, ellipse arcs) into polylines.",
               weldCommand),
        modify("CONVERTTOPLINE", {"TOPLINE", "SPLINETOPLINE", "CONVTOPL"},
               "Converts lines, arcs, circles, ellipses and splines to polylines (curves sampled within a tolerance).",
               convertToPlineCommand),
        modify("PLINETOSPLINE", {"TOSPLINE", "CONVTOSPLINE"},
               "Converts polylines (and lines) to splines fitted through their vertices.", plineToSplineCommand),
        CommandDef("PASTETOPOINTS", {"COPYTOPOINTS", "PASTEMULTI"}, "Edit",
                   "Pastes the clipboard at several picked points (one undo step).", true, pasteToPointsCommand),
        modify("MOVEROTATE", {"MOVROT", "MR"},
               "Moves objects from a base point to a destination, then rotates them about it.", moveRotateCommand),
        modify("ROTATE2", {"ROTATETWICE", "RO2"}, "Rotates objects about a first centre, then about a second centre.",
               rotate2Command),
        modify("ALIGNREF", {"ALIGNTO", "ROTATETOREF"},
               "Rotates objects about a base point so a reference direction (line or two points) aligns with a "
               "target line or angle.",
               alignRefCommand),
    };
}

}  // namespace ModifyToolCommands

namespace EditSupport {

std::function<bool(std::int64_t)> entityFilter(const Editor& ed) {
    return [&ed](std::int64_t id) { return ed.doc().entityIndex(id).has_value(); };
}

Task<std::optional<PickHelpers::Pick>> pickEntity(Editor& ed, std::string message) {
    Task<PickHelpers::PickAnswer> picking = PickHelpers::pickObject(ed, std::move(message), {}, entityFilter(ed));
    const PickHelpers::PickAnswer answer = co_await std::move(picking);
    const PickHelpers::Pick* pick = answer.pick();
    if (!pick) co_return std::nullopt;
    co_return *pick;
}

bool undoLast(Editor& ed, std::vector<ZorvaDocument>& snapshots) {
    if (snapshots.empty()) return false;
    ZorvaDocument last = std::move(snapshots.back());
    snapshots.pop_back();
    ed.setDoc(std::move(last));
    return true;
}

Task<std::optional<Entity>> pickPolyline(Editor& ed) {
    Task<PickHelpers::PickAnswer> picking = PickHelpers::pickObject(ed, "Select 2D polyline", {}, nullptr);
    const PickHelpers::PickAnswer chosen = co_await std::move(picking);
    const PickHelpers::Pick* pick = chosen.pick();
    std::optional<Entity> entity = pick ? ed.doc().entity(pick->id) : std::nullopt;
    if (entity && entity->geometry.as<PolylineGeom>()) co_return entity;
    ed.print("Not a polyline.");
    co_return std::nullopt;
}

}  // namespace EditSupport

}  // namespace zorva
