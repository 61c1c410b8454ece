#include "engine/Commands/EditCommands.h"

#include "engine/Commands/Editor.h"
#include "engine/Model/Document.h"


namespace zorva {

namespace ModifyCommands {

namespace {

CommandDef modify(std::string name, std::vector<std::string> aliases, std::string summary, CommandBody body) {
    return CommandDef(std::move(name), std::move(aliases), "Modify", std::move(summary), true, std::move(body));
}

// A row whose body has not been built yet.
CommandDef pending(std::string name, std::vector<std::string> aliases, std::string category, std::string summary) {
    CommandBody body = notAvailableYet(name);
    return CommandDef(std::move(name), std::move(aliases), std::move(category), std::move(summary), true,
                      std::move(body));
}

}  // namespace

std::vector<CommandDef> edits() {
    return {
        modify("ERASE", {"E", "DELETE"}, "Removes objects from the drawing.", eraseCommand),
        modify("EXPLODE", {"X"}, "Breaks compound objects (polylines, blocks, hatches, dimensions) into their parts.",
               explodeCommand),
        pending("JOIN", {"J"}, "Modify", "Joins lines, arcs and polylines at their end points."),
        modify("OFFSET", {"O"}, "Creates parallel copies of lines, arcs, circles and polylines.", offsetCommand),
        modify("TRIM", {"TR"}, "Trims objects at cutting edges (all objects are cutting edges by default).",
               trimCommand),
        modify("EXTEND", {"EX"}, "Extends objects to meet boundary edges (all objects by default).", extendCommand),
        modify("FILLET", {"F"}, "Rounds the corner between two objects (radius 0 = sharp corner).", filletCommand),
        pending("CHAMFER", {"CHA"}, "Modify", "Bevels the corner between two lines (distance or length/angle method)."),
        pending("BREAK", {"BR"}, "Modify", "Breaks an object between two points."),
        pending("BREAKATPOINT", {"BRP"}, "Modify", "Breaks an object into two at a single point."),
    };
}

std::vector<CommandDef> curveEdits() {
    return {
        pending("LENGTHEN", {"LEN"}, "Modify",
                "Changes the length of lines, arcs and open polylines (Delta/Percent/Total)."),
        pending("DIVIDE", {"DIV"}, "Modify", "Places points or blocks at equal intervals along an object."),
        pending("MEASURE", {"ME"}, "Modify", "Places points or blocks at measured intervals along an object."),
        pending("REVERSE", {}, "Modify", "Reverses the vertex order of lines, polylines, splines and arcs."),
        pending("PEDIT", {"PE"}, "Modify", "Edits polylines: close/open, join, width, spline, decurve, reverse."),
    };
}

}  // namespace ModifyCommands

namespace ModifyToolCommands {

std::vector<CommandDef> all() {
    using ModifyCommands::pending;
    return {
        pending("EXTENDBY", {"TRIMBY", "LENGTHENBY"}, "Modify",
                "Extends (positive) or trims (negative) curves by an amount at the picked end: lines, arcs, "
                "polylines, ellipses, splines."),
        pending("BREAKALL", {"BREAKATINTERSECTIONS", "DIVIDEATINTERSECTIONS"}, "Modify",
                "Breaks the selected objects at every intersection with each other."),
        pending("LINEGAP", {"GAPS", "CROSSINGGAP"}, "Modify",
                "Cuts gaps in the selected objects where other objects cross them (crossing display)."),
        pending("CLIPPOLY", {"CLIPWITHPOLYGON", "CLIPBOUNDARY"}, "Modify",
                "Clips the selected curves with a closed boundary, keeping the parts Inside or Outside."),
        pending("WELD", {"MERGECURVES"}, "Modify",
                "Merges curves touching end to end (lines, arcs, polylines, splines, ellipse arcs) into polylines."),
        pending("CONVERTTOPLINE", {"TOPLINE", "SPLINETOPLINE", "CONVTOPL"}, "Modify",
                "Converts lines, arcs, circles, ellipses and splines to polylines (curves sampled within a "
                "tolerance)."),
        pending("PLINETOSPLINE", {"TOSPLINE", "CONVTOSPLINE"}, "Modify",
                "Converts polylines (and lines) to splines fitted through their vertices."),
        pending("PASTETOPOINTS", {"COPYTOPOINTS", "PASTEMULTI"}, "Edit",
                "Pastes the clipboard at several picked points (one undo step)."),
        pending("MOVEROTATE", {"MOVROT", "MR"}, "Modify",
                "Moves objects from a base point to a destination, then rotates them about it."),
        pending("ROTATE2", {"ROTATETWICE", "RO2"}, "Modify",
                "Rotates objects about a first centre, then about a second centre."),
        pending("ALIGNREF", {"ALIGNTO", "ROTATETOREF"}, "Modify",
                "Rotates objects about a base point so a reference direction (line or two points) aligns with a "
                "target line or angle."),
    };
}

}  // namespace ModifyToolCommands

namespace EditSupport {

std::function<bool(std::int64_t)> entityFilter(const Editor& ed) {
    return [&ed](std::int64_t id) { return ed.doc().entityIndex(id).has_value(); };
}

}  // namespace EditSupport

}  // namespace zorva
