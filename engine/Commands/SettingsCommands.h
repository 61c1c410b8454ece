#pragma once
// The settings commands and the tables they work from.
//
// `SystemVariables` names the variables the editor keeps outside the
// system-variable catalogue (in its drafting settings or in fields of the
// document) and maps the running object snaps to and from the OSMODE number.
// `SettingsCommands` holds the command groups of the settings area (layers,
// drafting aids, housekeeping, one command per variable) and the layer-list
// helpers the layer commands share: the wildcard matcher, pattern lists,
// used layers and renaming.
//
// The LAYER body lives in LayerCommand.cpp.

#include "engine/Commands/CommandDef.h"
#include "engine/Drafting/LayerPatterns.h"
#include "engine/Geometry/DraftSettings.h"
#include "engine/Model/BIMElement.h"
#include "engine/Model/Layers.h"
#include "engine/Model/ProjectInfo.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace zorva {

class Editor;
struct ZorvaDocument;

namespace SystemVariables {

// The 27 variables whose value lives in the drafting settings or the document
// fields, in listing order.
const std::vector<std::string>& known();
// The 26 further variables that get a command of their own.
const std::vector<std::string>& stored();

struct OsmodeBit {
    SnapKind kind = SnapKind::endpoint;
    std::int64_t bit = 0;
};
// The 12 snap kinds that have an OSMODE bit; `grid` has none.
const std::vector<OsmodeBit>& osmodeBits();
inline constexpr std::int64_t apparentIntersectionBit = 2048;
inline constexpr std::int64_t objectSnapOffBit = 16384;
inline constexpr std::int64_t osmodeMaximum = 32767;

std::int64_t osmode(const DraftSettings& settings);
// `grid` survives in the snap set, and geometric-centre snap is untouched:
// neither has a bit.
void applyOsmode(std::int64_t value, DraftSettings& settings);

// "1", "on", "yes", "true" and "0", "off", "no", "false", in any case.
std::optional<bool> parseFlag(std::string_view text);

// The current value of a variable (name in any case): the drafting settings
// and document fields first, then the catalogue's computed value, a
// dimension variable of the current style, the document variable and the
// catalogue default; nothing when none of these has one.
std::optional<std::string> get(std::string_view name, const Editor& editor);

// Checks and stores a value; nothing on success, else the message.
std::optional<std::string> set(std::string_view name, std::string_view value, Editor& editor);

// A unit name, a leading part of one, or "mm", "cm", "m", "in", "ft" (any
// case); "m" is metres, "mi" millimetres.
std::optional<Units> parseUnits(std::string_view typed);

// The whole part (toward zero) of a typed number when it lies in [low, high];
// nothing for no number, a non-finite one or one outside the range, so a
// huge value never reaches an integer conversion.
std::optional<std::int64_t> wholePart(std::optional<double> number, double low, double high);

// The value setters behind TEXTSIZE, FILLETRAD and CHAMFERA: the settings
// field first, then the document variable (fmt, 4 decimals) through one
// assignment of the document. The caller has checked the number.
void setTextSize(Editor& editor, double value);
void setFilletRadius(Editor& editor, double value);
void setChamferDistance(Editor& editor, double value);

// The running snaps as OSNAP lists them: the kinds' names plus "gcen" and
// "appint" for the two extra switches, sorted.
std::vector<std::string> osnapListing(const DraftSettings& settings);

}  // namespace SystemVariables

namespace SettingsCommands {

// glob and usedLayers: engine/Drafting/LayerPatterns.h.

// Comma-separated wildcard patterns (blanks trimmed, empty parts dropped):
// indices, in table order, of the layers matching at least one.
std::vector<std::size_t> matchLayers(const ZorvaDocument& doc, std::string_view patterns);

// Renames the layer found for `from` (case ignored) and moves the entities,
// building elements and block entities on its exact stored name, and the
// current layer; layout entities stay. Nothing happens when no layer matches.
void renameLayer(ZorvaDocument& doc, std::string_view from, std::string_view to);

// The twelve characters a new layer name may not hold: < > / \ " : ; ? * | = `
bool hasRefusedCharacter(std::string_view name);

// Drops from the editor's selection every id that is not an entity or
// element on a missing layer or on an on, thawed, unlocked one, then calls
// the selection-change callback when one is set.
void pruneSelection(Editor& editor);

// The pick loop of LAYOFF, LAYFRZ and LAYLCK: each picked object's layer
// gets `apply` and one line "Layer "<name>" changed."; anything but a pick
// ends the loop.
Task<void> pickLayers(Editor& editor, std::string message, std::function<void(Layer&)> apply);

// The building-element sizes of one geometry times k (thicknesses, heights,
// offsets, widths...); points and plan coordinates stay.
BIMGeometry scaleSizes(const BIMGeometry& geometry, double k);

// Removes the unused definitions of the kinds named ("Blocks", "Layers",
// "LTypes", "Styles", "Dimstyles"); one description per removed row, in
// removal order ("Block \"A\"", "Layer \"B\""...).
std::vector<std::string> purge(ZorvaDocument& doc, const std::set<std::string>& kinds);

// The structural errors of a document, in check order; repaired in place
// when `fix` is set, untouched otherwise.
std::vector<std::string> audit(ZorvaDocument& doc, bool fix);

// ---- command bodies ----
Task<void> layerCommand(Editor& editor);
Task<void> colorCommand(Editor& editor);
Task<void> lweightCommand(Editor& editor);
Task<void> ltscaleCommand(Editor& editor);
Task<void> unitsCommand(Editor& editor);
Task<void> linetypeCommand(Editor& editor);
Task<void> purgeCommand(Editor& editor);
Task<void> renameCommand(Editor& editor);
Task<void> auditCommand(Editor& editor);
Task<void> layoffCommand(Editor& editor);
Task<void> layfrzCommand(Editor& editor);
Task<void> laylckCommand(Editor& editor);
Task<void> layulkCommand(Editor& editor);
Task<void> layonCommand(Editor& editor);
Task<void> laythwCommand(Editor& editor);
Task<void> laymcurCommand(Editor& editor);
Task<void> laydelCommand(Editor& editor);
Task<void> layisoCommand(Editor& editor);
Task<void> layunisoCommand(Editor& editor);

// ---- the command groups, in their table order ----

std::vector<CommandDef> layers();
std::vector<CommandDef> drafting();
std::vector<CommandDef> housekeeping();
std::vector<CommandDef> variableCommands();

}  // namespace SettingsCommands

}  // namespace zorva
