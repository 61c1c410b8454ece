// The drafting feature command group: one row per command, in registry order.

#include "engine/Commands/DraftFeatureCommands.h"

#include "engine/Commands/Editor.h"
#include "engine/Model/Document.h"

namespace zorva::DraftFeatureCommands {

CommandDef arrayEdit() {
    return CommandDef("ARRAYEDIT", {"ARRAYED"}, "Modify",
                      "Edits an associative array: rows, columns, spacing, items, fill angle, rotation, alignment.", true,
                      arrayEditBody);
}

CommandDef arrayClassic() {
    return CommandDef("ARRAYCLASSIC", {"-ARRAYCLASSIC", "ARRAYNONASSOC"}, "Modify",
                      "Creates a non-associative (separate copies) rectangular, polar or path array.", true,
                      arrayClassicBody);
}

CommandDef macroButton() {
    return CommandDef(
        "MACROBUTTON", {"MBUTTON", "-CUI", "CUIBUTTON"}, "Tools",
        "Creates, edits, lists, runs and deletes custom macro buttons (saved in the drawing or in your profile).", true,
        macroButtonBody);
}

CommandDef sysVarMonitor() {
    return CommandDef("SYSVARMONITOR", {"SYSMON", "-SYSVARMONITOR"}, "Tools",
                      "Watch list of system variables: you are notified when a command changes one of them.", true,
                      sysVarMonitorBody);
}

CommandDef relZero() {
    return CommandDef("RELZERO", {"RELATIVEZERO", "SETRELZERO"}, "Tools",
                      "Sets the relative zero (the point @ input is measured from), or locks / unlocks it.", false,
                      relZeroBody);
}

CommandDef xclip() {
    return CommandDef(
        "XCLIP", {"XC", "CLIPBLOCK", "BCLIP"}, "Blocks",
        "Clips block references and xrefs to a rectangular or polygonal boundary (New/ON/OFF/Delete/Polyline).", true,
        xclipBody);
}

CommandDef btable() {
    return CommandDef("BTABLE", {"BLOCKTABLE", "BLOOKUP", "LOOKUPTABLE"}, "Blocks",
                      "Block properties table: named sets of dynamic parameter values (Add/Delete/List) applied to "
                      "references by name (Apply).",
                      true, btableBody);
}

CommandDef textList() {
    return CommandDef("TEXTLIST", {"BULLETS", "NUMBERING", "MTEXTLIST"}, "Annotate",
                      "Adds bullets, numbers or letters to the paragraphs of multiline text (or removes them).", true,
                      textListBody);
}

CommandDef colorBook() {
    return CommandDef("COLORBOOK", {"COLOURBOOK", "COLORBOOKS"}, "Properties",
                      "Colour books (open palettes): list books and colours, apply a colour to objects or set it "
                      "current (Book$Colour).",
                      true, colorBookBody);
}

CommandDef dimTol() {
    return CommandDef("DIMTOLERANCE", {"DIMTOLS", "DTOL"}, "Annotate",
                      "Adds tolerances to dimensions: Symmetrical \u00B1t, Deviation +u/\u2212l, Limits (upper/lower "
                      "values), Basic (boxed) or None.",
                      true, dimTolBody);
}

CommandDef dimAlt() {
    return CommandDef("DIMALTUNITS", {"DIMALTU", "DUALUNITS"}, "Annotate",
                      "Shows alternate units on dimensions, e.g. mm [in]: factor, decimals, suffix (Off removes them).",
                      true, dimAltBody);
}

CommandDef dimInspect() {
    return CommandDef("DIMINSPECT", {"INSPECTDIM"}, "Annotate",
                      "Adds or removes an inspection frame (label | value | rate, round or angular ends) on dimensions.",
                      true, dimInspectBody);
}

CommandDef layDesc() {
    return CommandDef("LAYDESC", {"LAYERDESCRIPTION", "LAYERDESC"}, "Layers", "Sets or lists layer descriptions.", true,
                      layDescBody);
}

CommandDef textColumns() {
    return CommandDef("MTEXTCOLUMNS", {"TEXTCOLUMNS"}, "Annotate",
                      "Sets columns on multiline text: Static (count, balanced), Dynamic (fixed column height) or No "
                      "columns.",
                      true, textColumnsBody);
}

CommandDef autoStack() {
    return CommandDef("AUTOSTACK", {"TEXTSTACK", "STACK"}, "Annotate",
                      "Stacks typed fractions in text (1/2, 3#4, 1^2) or unstacks them.", true, autoStackBody);
}

std::vector<CommandDef> all() {
    return {
        arrayEdit(),
        arrayClassic(),
        macroButton(),
        CommandDef("HELIX", {}, "Draw",
                   "Draws a 2D/3D helix or spiral: base and top radius, turns, height and twist direction.", true,
                   helix),
        sysVarMonitor(),
        relZero(),
        xclip(),
        btable(),
        textList(),
        colorBook(),
        dimTol(),
        dimAlt(),
        dimInspect(),
        layDesc(),
        textColumns(),
        autoStack(),
    };
}

bool changeEntity(Editor& editor, std::int64_t id, const std::function<bool(Entity&)>& change) {
    const auto index = editor.doc().entityIndex(id);
    if (!index) return false;
    Entity changed = editor.doc().entities[*index];
    if (!change(changed)) return false;
    editor.editDoc([&](ZorvaDocument& doc) { doc.entities.mut(*index) = std::move(changed); });
    return true;
}

}  // namespace zorva::DraftFeatureCommands
