#pragma once
// The door, window and plain-opening payload of a building element, hosted by
// a wall element id, with its style enumerations. Lengths are drawing units.

#include "engine/Math/EnumTable.h"
#include "engine/Math/Hash.h"

#include <boost/json/fwd.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zorva {

enum class OpeningKind { door, window, opening };

// `doubleLeaf` is coded as "double".
enum class DoorStyle { single, doubleLeaf, sliding, folding, revolving, garage };

enum class WindowStyle { fixed, casement, doubleCasement, sliding, awning, hung };

// Arrangements the two style lists do not name: pocket and bi-fold doors,
// pivot and tilt-and-turn windows.
enum class OpeningVariant { pocket, biFold, pivot, tiltTurn };

template <>
struct EnumTable<OpeningKind> {
    static constexpr std::pair<OpeningKind, std::string_view> entries[] = {
        {OpeningKind::door, "door"},
        {OpeningKind::window, "window"},
        {OpeningKind::opening, "opening"},
    };
};

template <>
struct EnumTable<DoorStyle> {
    static constexpr std::pair<DoorStyle, std::string_view> entries[] = {
        {DoorStyle::single, "single"},   {DoorStyle::doubleLeaf, "double"},    {DoorStyle::sliding, "sliding"},
        {DoorStyle::folding, "folding"}, {DoorStyle::revolving, "revolving"}, {DoorStyle::garage, "garage"},
    };
};

template <>
struct EnumTable<WindowStyle> {
    static constexpr std::pair<WindowStyle, std::string_view> entries[] = {
        {WindowStyle::fixed, "fixed"},   {WindowStyle::casement, "casement"}, {WindowStyle::doubleCasement, "doubleCasement"},
        {WindowStyle::sliding, "sliding"}, {WindowStyle::awning, "awning"},   {WindowStyle::hung, "hung"},
    };
};

template <>
struct EnumTable<OpeningVariant> {
    static constexpr std::pair<OpeningVariant, std::string_view> entries[] = {
        {OpeningVariant::pocket, "pocket"},
        {OpeningVariant::biFold, "biFold"},
        {OpeningVariant::pivot, "pivot"},
        {OpeningVariant::tiltTurn, "tiltTurn"},
    };
};

namespace OpeningVariants {

// Forgiving parse of a name a user typed: letter case, hyphens, underscores
// and spaces are ignored, and "tilt" alone means tilt-and-turn. Absent when
// the name matches no variant. (parseEnum is the strict raw-text match.)
std::optional<OpeningVariant> fromName(std::string_view name);
// Pocket and bi-fold are door arrangements; pivot and tilt-turn are windows.
bool isDoor(OpeningVariant v);
// The door style closest to the variant: sliding for pocket, else folding.
DoorStyle baseDoorStyle(OpeningVariant v);

}  // namespace OpeningVariants

struct OpeningGeom {
    OpeningKind kind = OpeningKind::opening;
    std::int64_t hostWall = 0;  // element id of the host wall (unchecked)
    double offset = 0;          // from the wall's start to the opening's centre
    double width = 0;
    double height = 0;
    double sill = 0;  // bottom above the host wall's base
    bool flipHand = false;    // mirrors the hinge side
    bool flipFacing = false;  // mirrors the swing (exterior) side
    DoorStyle doorStyle = DoorStyle::single;
    WindowStyle windowStyle = WindowStyle::casement;
    double frameWidth = 0;
    double depth = 0;  // niche depth; 0 cuts through the whole wall
    std::optional<std::string> typeName;
    std::optional<std::string> mark;
    // Never negative when built by make() or read from JSON.
    std::int64_t mullions = 0;
    std::int64_t transoms = 0;
    bool threshold = false;
    std::optional<OpeningVariant> variant;

    friend bool operator==(const OpeningGeom&, const OpeningGeom&) = default;

    // Every field but `variant` (left absent), with the bar counts clamped to
    // zero or more.
    static OpeningGeom make(OpeningKind kind, std::int64_t hostWall, double offset, double width, double height,
                            double sill, bool flipHand, bool flipFacing, DoorStyle doorStyle,
                            WindowStyle windowStyle, double frameWidth, double depth,
                            std::optional<std::string> typeName, std::optional<std::string> mark,
                            std::int64_t mullions, std::int64_t transoms, bool threshold);

    bool isNiche() const { return kind == OpeningKind::opening && depth > 1e-9; }
};

void hashAppend(Hasher& h, const OpeningGeom& v);

boost::json::value toJson(const OpeningGeom& v);
// Reads "kind", or failing that the element coder's "type" tag beside it.
void fromJson(const boost::json::value& j, OpeningGeom& v);

}  // namespace zorva
