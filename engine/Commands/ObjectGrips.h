#pragma once
// The grips a front-end draws on the selection, the grip under its cursor
// and the actions it may offer at one grip.
//
// A grip is addressed by the object's id and its position in the object's
// grip list: `Grips::grips` of an entity's geometry, `ElementGrips::points`
// of a building element. Those lists are deterministic, so the position a
// front-end received stays valid until the object changes. Nothing here
// changes the document; every call reads the editor as it is now.
//
// Two drawing variables steer the display: GRIPS ("0" hides grips; unset, or
// anything that is no integer, shows them) and GRIPOBJLIMIT (the largest
// selection that still shows grips; 0 or below means no limit; 300 when
// unset or no integer).

#include "engine/Geometry/Grips.h"
#include "engine/Math/Hash.h"
#include "engine/Math/Vector.h"

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace zorva {

class Editor;
struct ZorvaDocument;

// One grip of a selected object as the front-end receives it.
struct ObjectGrip {
    std::int64_t id = 0;  // entity or building element
    int index = 0;        // position in the object's grip list
    Vec2 point;           // drawing units
    std::optional<GripKind> kind;  // absent for a building element's grip

    friend bool operator==(const ObjectGrip&, const ObjectGrip&) = default;
};

void hashAppend(Hasher& h, const ObjectGrip& v);

namespace ObjectGrips {

inline constexpr std::int64_t defaultObjectLimit = 300;

// GRIPS: shown unless the value is an integer equal to 0.
bool gripsEnabled(const Editor& editor);
// GRIPOBJLIMIT: 0 for no limit.
std::int64_t gripObjectLimit(const Editor& editor);

// An optional sign followed by decimal digits only, within 64 bits.
std::optional<std::int64_t> strictInteger(std::string_view text);

// The object's layer is missing from the layer table, or visible, thawed and
// unlocked. False for an id that names nothing.
bool onEditableLayer(const ZorvaDocument& doc, std::int64_t id);

// The grip points of an entity, else of a building element, else none;
// selection and layer are not consulted.
std::vector<Vec2> objectGrips(const Editor& editor, std::int64_t id);
// The full grip records of an entity; nothing for any other id.
std::optional<std::vector<Grip>> grips(const Editor& editor, std::int64_t id);

// Every grip of the selected objects on editable layers: entity grips before
// element grips, each group in document order. Empty while a command runs,
// with grips off, with nothing selected or above the object limit.
std::vector<ObjectGrip> selectionGrips(const Editor& editor);

// The selection grip nearest the point among those inside the square of
// half-width `tolerance` (the editor's pick tolerance when absent) about it;
// the first in selection-grip order on a tie.
std::optional<ObjectGrip> gripHit(const Editor& editor, Vec2 at, std::optional<double> tolerance = std::nullopt);

// What `Grips::actions` offers at the entity's grip; empty for elements,
// unknown ids and positions outside the grip list.
std::vector<GripAction> gripActions(const Editor& editor, std::int64_t id, int index);

// The grip mode a typed word names: ST, STRETCH, MO, MOVE, RO, ROTATE, SC,
// SCALE, MI, MIRROR, trimmed of spaces and tabs, letter case ignored.
std::optional<GripMode> modeKeyword(std::string_view typed);

}  // namespace ObjectGrips
}  // namespace zorva
