#include "engine/Commands/ModifyCommands.h"

#include <string>
#include <utility>

namespace zorva::ModifyCommands {

namespace {

// A row of the "Modify" category; a row without its own body answers that
// the command is not available yet.
CommandDef row(std::string name, std::vector<std::string> aliases, std::string summary, bool modifies,
               CommandBody body = nullptr) {
    if (!body) body = notAvailableYet(name);
    return CommandDef(std::move(name), std::move(aliases), "Modify", std::move(summary), modifies, std::move(body));
}

}  // namespace

std::vector<CommandDef> transforms() {
    return {
        row("MOVE", {"M"}, "Moves objects a specified distance in a specified direction.", true, moveCommand),
        row("COPY", {"CO", "CP"}, "Copies objects (multiple copies, or a linear array).", true, copyCommand),
        row("ROTATE", {"RO"}, "Rotates objects around a base point.", true, rotateCommand),
        row("SCALE", {"SC"}, "Enlarges or reduces objects around a base point.", true, scaleCommand),
        row("MIRROR", {"MI"}, "Creates a mirrored copy of objects.", true, mirrorCommand),
        row("ALIGN", {"AL"}, "Aligns objects with other objects using source/destination point pairs.", true,
            alignCommand),
        row("STRETCH", {"S"}, "Stretches objects crossed by a window; objects fully inside are moved.", true,
            stretchCommand),
    };
}

std::vector<CommandDef> arrays() {
    return {
        row("ARRAY", {"AR"}, "Creates copies of objects in a rectangular, polar or path pattern.", true,
            arrayCommand),
        row("ARRAYRECT", {}, "Rectangular array of objects in rows and columns.", true, arrayRectCommand),
        row("ARRAYPOLAR", {}, "Polar array of objects around a center point.", true, arrayPolarCommand),
        row("ARRAYPATH", {}, "Array of objects evenly spaced along a path.", true, arrayPathCommand),
    };
}

std::vector<CommandDef> properties() {
    return {
        row("MATCHPROP", {"MA", "PAINTER"}, "Applies the properties of a source object to other objects.", true,
            matchPropCommand),
        row("CHPROP", {"CHANGE", "CH", "-CH"}, "Changes color, layer, linetype, lineweight or material of objects.",
            true, chpropCommand),
        row("DRAWORDER", {"DR"}, "Changes the draw order of objects (front, back, above, under).", true,
            drawOrderCommand),
        row("TEXTTOFRONT", {},
            "Brings text, dimensions and/or leaders in front of other objects (options: Text/Dimensions/Leaders/All).",
            true, textToFrontCommand),
        row("HATCHTOBACK", {}, "Sends all hatches behind other objects.", true, hatchToBackCommand),
        row("SELECT", {}, "Selects objects and keeps them as the current selection.", false, selectCommand),
        row("SELECTALL", {"AI_SELALL"}, "Selects all selectable objects on unlocked layers (current level).", false,
            selectAllCommand),
    };
}

std::vector<CommandDef> all() {
    std::vector<CommandDef> out;
    for (auto list : {transforms(), edits(), curveEdits(), arrays(), properties()})
        for (auto& def : list) out.push_back(std::move(def));
    return out;
}

}  // namespace zorva::ModifyCommands
