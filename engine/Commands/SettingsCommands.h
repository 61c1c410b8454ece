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

#include <cstddef>
#include <cstdint>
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

// The body of LAYER.
Task<void> layerCommand(Editor& editor);

// ---- the command groups, in their table order ----

std::vector<CommandDef> layers();
std::vector<CommandDef> drafting();
std::vector<CommandDef> housekeeping();
std::vector<CommandDef> variableCommands();

}  // namespace SettingsCommands

}  // namespace zorva
