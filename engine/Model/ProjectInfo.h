#pragma once
// The project's identification and site, and the drawing unit.

#include "engine/Math/EnumTable.h"
#include "engine/Math/Hash.h"

#include <boost/json/fwd.hpp>

#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace zorva {

// Numbers are not bounded here; the site commands check latitude (±90),
// longitude (±180) and the time zone before storing them.
struct ProjectInfo {
    std::string name = "Untitled Project";
    std::string number;
    std::string client;
    std::string address;
    std::string author;
    double latitude = 44.43;   // degrees, north positive
    double longitude = 26.1;   // degrees, east positive
    double northAngle = 0;     // true north from the project's up direction, degrees counter-clockwise
    double elevation = 0;      // site elevation, metres
    std::optional<std::string> timeZone;  // an identifier of the host's time-zone database

    friend bool operator==(const ProjectInfo&, const ProjectInfo&) = default;
};

enum class Units { millimeters, centimeters, meters, inches, feet };

// Declaration order, so these are also all the cases in order.
template <>
struct EnumTable<Units> {
    static constexpr std::pair<Units, std::string_view> entries[] = {
        {Units::millimeters, "millimeters"},
        {Units::centimeters, "centimeters"},
        {Units::meters, "meters"},
        {Units::inches, "inches"},
        {Units::feet, "feet"},
    };
};

// Millimetres in one unit: a length in `u` times mm(u) is millimetres.
double mm(Units u);
// "mm", "cm", "m", "in", "ft": appended to printed values.
std::string_view abbreviation(Units u);

void hashAppend(Hasher& h, const ProjectInfo& v);
// Units hash by their raw text.
void hashAppend(Hasher& h, Units v);

// Every key is optional: missing or null keeps the default above. The nine
// keys other than "timeZone" are always written.
boost::json::value toJson(const ProjectInfo& v);
void fromJson(const boost::json::value& j, ProjectInfo& v);

}  // namespace zorva
