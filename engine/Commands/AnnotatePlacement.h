#pragma once
// What every text, dimension and leader command does once its prompts are
// answered: choose the layer new annotation goes on, add a finished
// dimension and report its text, turn a text holding field codes into a
// field text, read a justification answer, and replace the "%%" codes of
// typed text by their symbols. None of these prompts; the editor operations
// change the editor's document inside the calling command's undo step.

#include "engine/Model/AnnotationRecords.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>

namespace zorva {

class Editor;
struct ZorvaDocument;

namespace AnnotateCommands {

// The layer for new annotation named by a layer variable (TEXTLAYER,
// DIMLAYER): its value as stored, the layer added when no layer has that
// name in any letter case; the current layer when the variable is unset,
// empty or ".".
std::string annotationLayer(Editor& editor, std::string_view variable);

// Adds the dimension on the DIMLAYER layer with the current properties,
// prints "Dimension text = " and its override or its measured value (the
// style's decimals, no prefix, suffix or linear scale), returns the new id.
std::int64_t addDimension(Editor& editor, DimensionGeom dimension);

// The entity at `index` (a position in the entity list) becomes a field
// text when its text or leader text holds both "%<" and ">%": the whole text
// is kept under props "field" and the field updater evaluates it at once.
// Other entities and texts without both markers are left alone.
void markFieldIfNeeded(Editor& editor, std::size_t index);

// The exact answer of a justification prompt ("MC", "Middle", "TL"...);
// anything else is left and baseline.
std::pair<HAlign, VAlign> justification(std::string_view answer);

// "%%d" degree, "%%c" diameter, "%%p" plus-minus (any letter case), "%%%" a
// percent sign, "%%nnn" the character of that decimal code point; unknown
// codes are kept as typed.
std::string specialSymbols(std::string_view text);

// The value a dimension shows: lengths in drawing units, angles in degrees.
double measuredValue(const DimensionGeom& dimension);

// Evaluates the field templates of the given text and leader entities (all
// of them when absent), volatile fields too when the flag is set; true when
// a displayed text changed. Filled at start-up by the field service; empty,
// a marked text shows its template until that service is linked in.
using FieldUpdater = std::function<bool(ZorvaDocument&, const std::optional<std::set<std::int64_t>>&, bool)>;
FieldUpdater& fieldUpdater();

}  // namespace AnnotateCommands
}  // namespace zorva
