// The text and dimension command tables.

#include "engine/Commands/AnnotateCommands.h"

#include "engine/Commands/Editor.h"

namespace zorva::AnnotateCommands {

namespace {

// Every annotation command is one undo step under the "Annotate" category.
CommandDef row(std::string name, std::vector<std::string> aliases, std::string summary, CommandBody body) {
    return CommandDef(std::move(name), std::move(aliases), "Annotate", std::move(summary), true, std::move(body));
}

// A row whose body has not been built yet.
CommandDef pending(std::string name, std::vector<std::string> aliases, std::string summary) {
    CommandBody body = notAvailableYet(name);
    return row(std::move(name), std::move(aliases), std::move(summary), std::move(body));
}

Task<void> dimLinear(Editor& editor) { return linearDim(editor, false); }
Task<void> dimAligned(Editor& editor) { return linearDim(editor, true); }
Task<void> dimRadius(Editor& editor) { return radialDim(editor, false); }
Task<void> dimDiameter(Editor& editor) { return radialDim(editor, true); }
Task<void> dimContinue(Editor& editor) { return chainDims(editor, false); }
Task<void> dimBaseline(Editor& editor) { return chainDims(editor, true); }

}  // namespace

std::vector<CommandDef> text() {
    return {
        row("TEXT", {"DT", "DTEXT"}, "Creates single-line text objects.", singleLineText),
        row("MTEXT", {"MT", "T"}, "Creates paragraph (multiline) text inside a width.", paragraphText),
        row("TEXTEDIT", {"ED", "DDEDIT"}, "Edits text, leader, dimension text, table cells or attribute values.",
            textEdit),
        row("FIND", {}, "Finds (and optionally replaces) text in texts, leaders, dimensions, tables and attributes.",
            findReplace),
    };
}

std::vector<CommandDef> dims() {
    return {
        row("DIMLINEAR", {"DLI", "DIMLIN"}, "Creates a horizontal, vertical or rotated linear dimension.", dimLinear),
        row("DIMALIGNED", {"DAL", "DIMALI"}, "Creates a dimension aligned with its extension line origins.",
            dimAligned),
        row("DIMRADIUS", {"DRA", "DIMRAD"}, "Dimensions the radius of an arc or circle.", dimRadius),
        row("DIMDIAMETER", {"DDI", "DIMDIA"}, "Dimensions the diameter of a circle or arc.", dimDiameter),
        row("DIMANGULAR", {"DAN", "DIMANG"}, "Dimensions the angle between lines, of an arc, or of three points.",
            angularDim),
        row("DIMORDINATE", {"DOR", "DIMORD"}, "Creates X or Y ordinate dimensions from the origin (0,0).",
            ordinateDim),
        row("DIMARC", {"DAR"}, "Dimensions the length of an arc.", arcLengthDim),
        row("DIMCONTINUE", {"DCO", "DIMCONT"}, "Continues a chain of dimensions from the last one.", dimContinue),
        row("DIMBASELINE", {"DBA", "DIMBASE"}, "Creates dimensions from the baseline of the last dimension.",
            dimBaseline),
        pending("QDIM", {},
                "Quickly dimensions selected objects: Continuous, Staggered, Baseline, Ordinate, Radius, Diameter, "
                "datumPoint."),
        pending("DIM", {},
                "Smart dimension: picks an object (line → linear/aligned, arc → radius, circle → diameter) or two "
                "points."),
        pending("LEADER", {"LE", "LEAD", "QLEADER"}, "Creates a leader line with annotation text."),
        pending("MLEADER", {"MLD"}, "Creates a multileader (arrowhead, landing, text)."),
    };
}

}  // namespace zorva::AnnotateCommands
