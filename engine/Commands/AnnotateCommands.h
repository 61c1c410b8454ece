#pragma once
// The annotation commands: the text group (TEXT, MTEXT, TEXTEDIT, FIND) and
// the dimension group (the linear, radial, angular, ordinate, chained, quick
// and smart dimensions and the leaders), with the pieces other command sets
// reuse: the linear dimension body, the extension line origins of a picked
// object and the horizontal-or-vertical choice of a linear dimension.
//
// Bodies live in AnnotateText*.cpp and AnnotateDims*.cpp by subject; the
// placement helpers every annotation command shares are in
// AnnotatePlacement.h.

#include "engine/Commands/AnnotatePlacement.h"
#include "engine/Commands/CommandDef.h"
#include "engine/Math/Vector.h"

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zorva {

class Editor;

namespace AnnotateCommands {

// ---- command groups (each call builds a fresh list) ----

// TEXT, MTEXT, TEXTEDIT, FIND.
std::vector<CommandDef> text();
// DIMLINEAR, DIMALIGNED, DIMRADIUS, DIMDIAMETER, DIMANGULAR, DIMORDINATE,
// DIMARC, DIMCONTINUE, DIMBASELINE, QDIM, DIM, LEADER, MLEADER.
std::vector<CommandDef> dims();

// ---- command bodies ----

Task<void> singleLineText(Editor& editor);
Task<void> paragraphText(Editor& editor);
// TEXTEDIT: picks annotation objects one after another and edits their text.
Task<void> textEdit(Editor& editor);
// FIND: lists the objects holding a text, or replaces it in all of them.
Task<void> findReplace(Editor& editor);
// DIMLINEAR (aligned false) and DIMALIGNED (aligned true): one dimension
// from two origins, picked or taken from an object, and a location.
Task<void> linearDim(Editor& editor, bool aligned);
// DIMRADIUS (diameter false) and DIMDIAMETER (true): a picked circle or arc
// and a location through which the dimension line runs from the centre.
Task<void> radialDim(Editor& editor, bool diameter);
// DIMANGULAR: two lines (linked to them unless DIMASSOC is "0"), an arc, a
// circle and a point, or three points; then the arc location.
Task<void> angularDim(Editor& editor);
// DIMORDINATE: a feature point and a leader end, X or Y as the leader runs
// (or as Xdatum/Ydatum force), from ORDORIGINX/ORDORIGINY.
Task<void> ordinateDim(Editor& editor);
// DIMARC: the length of a picked arc.
Task<void> arcLengthDim(Editor& editor);
// DIMCONTINUE (baseline false) and DIMBASELINE (true): linear dimensions
// chained from the newest linear, aligned or ordinate dimension (or a picked
// one), with in-command Select and Undo; baseline ones stack DIMDLI apart.
Task<void> chainDims(Editor& editor, bool baseline);
// The newest linear or aligned dimension with three points or ordinate one
// with two: its id and geometry.
std::optional<std::pair<std::int64_t, DimensionGeom>> lastDimension(Editor& editor);

// ---- linear dimension pieces ----

// Asks for one line, circle, arc or polyline and gives the two origins it
// offers (a polyline: the straight segment nearest the pick); nothing for
// no pick or another kind of object, which is reported.
Task<std::optional<std::pair<Vec2, Vec2>>> objectExtensionPoints(Editor& editor);

// 0 (horizontal) or pi/2 (vertical) for origins p1, p2 and location q: the
// direction across which q lies between the origins, else the longer span
// of the origins, horizontal on a tie.
double autoRotation(Vec2 p1, Vec2 p2, Vec2 q);

// Typed text as stored: "\P" and "\n" become line breaks, then the "%%"
// codes become symbols.
std::string typedAnnotationText(std::string_view typed);

}  // namespace AnnotateCommands
}  // namespace zorva
