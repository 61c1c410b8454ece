#pragma once
// Stair and railing types: named design rules that stairs and railings follow.
// A stair names its type in its "stairType" prop; a railing names its type in
// "railingType", or else inherits the railing type of the type of the stair
// named by its "hostStair" prop. Lengths are drawing units.

#include "engine/Math/Hash.h"

#include <boost/json/fwd.hpp>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zorva {

struct ZorvaDocument;
struct RailingGeom;

struct StairType {
    std::string name;
    double maxRiser = 0;
    double minTread = 0;  // smallest going
    double width = 0;
    std::optional<double> landingDepth;  // 0 means the stair width
    std::optional<std::string> material;
    std::optional<std::string> railingType;  // for railings hosted by stairs of this type

    // The built-in types a new document starts with; built once, never changed.
    static const std::vector<StairType>& library();

    friend bool operator==(const StairType&, const StairType&) = default;
};

struct RailingTypeDef {
    std::string name;
    double height = 0;
    std::string railProfile;  // "round", "rect"...
    double railSize = 0;
    std::string infill;       // "balusters", "glass", "cables", "none"
    std::string balusterProfile;
    double balusterSize = 0;
    double balusterSpacing = 0;
    double postSpacing = 0;
    bool bottomRail = false;
    double extensionLength = 0;  // 0 or less: no extension

    // Sets the railing's height and type fields; path, base offset and
    // per-vertex heights are kept. The railing is typed afterwards.
    void apply(RailingGeom& railing) const;

    friend bool operator==(const RailingTypeDef&, const RailingTypeDef&) = default;
};

namespace StairTypes {

inline constexpr std::string_view stairTypeProp = "stairType";
inline constexpr std::string_view railingTypeProp = "railingType";
inline constexpr std::string_view hostStairProp = "hostStair";

// The document's tables only (the library is not a fallback); first match
// ignoring case; nothing for no name.
std::optional<StairType> stairType(const ZorvaDocument& doc, const std::optional<std::string>& name);
std::optional<RailingTypeDef> railingType(const ZorvaDocument& doc, const std::optional<std::string>& name);

}  // namespace StairTypes

void hashAppend(Hasher& h, const StairType& v);
void hashAppend(Hasher& h, const RailingTypeDef& v);

boost::json::value toJson(const StairType& v);
boost::json::value toJson(const RailingTypeDef& v);
void fromJson(const boost::json::value& j, StairType& v);
// Every key required.
void fromJson(const boost::json::value& j, RailingTypeDef& v);

}  // namespace zorva
