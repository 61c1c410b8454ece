#pragma once
// Family definitions: parametric component definitions (doors, windows,
// profiles, tags, generic components) whose every number is a text in the
// family expression language (FamilyExpr.h). The records here are plain
// values; the family engine turns a definition plus resolved parameter values
// into geometry elsewhere. The parameter record also serves the document's
// global parameters and the project parameters' kinds.
//
// Names of families, parameters, profiles and types compare without regard to
// case; a lookup takes the first match in stored order.

#include "engine/Math/EnumTable.h"
#include "engine/Math/Hash.h"

#include <boost/json/fwd.hpp>

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zorva {

struct ZorvaDocument;
struct FamilyDefinition;

// ---- parameter kinds ---------------------------------------------------------

enum class FamilyParameterKind { length, angle, number, integer, text, yesNo, material, area, volume, url, familyType };

template <>
struct EnumTable<FamilyParameterKind> {
    static constexpr std::pair<FamilyParameterKind, std::string_view> entries[] = {
        {FamilyParameterKind::length, "length"},       {FamilyParameterKind::angle, "angle"},
        {FamilyParameterKind::number, "number"},       {FamilyParameterKind::integer, "integer"},
        {FamilyParameterKind::text, "text"},           {FamilyParameterKind::yesNo, "yesNo"},
        {FamilyParameterKind::material, "material"},   {FamilyParameterKind::area, "area"},
        {FamilyParameterKind::volume, "volume"},       {FamilyParameterKind::url, "url"},
        {FamilyParameterKind::familyType, "familyType"},
    };
};

// A family-type value taken apart: "Door:900 x 2100" is family "Door" and
// type "900 x 2100"; "Door" and "Door:" have no type.
struct FamilyTypeRef {
    std::string family;
    std::optional<std::string> type;

    friend bool operator==(const FamilyTypeRef&, const FamilyTypeRef&) = default;
};

namespace FamilyParameterKinds {

// Every kind but text, material, url and familyType holds a number.
bool isNumeric(FamilyParameterKind kind);

// The first ":" separates family from type; spaces and tabs around either
// part do not count; an empty type part means no type.
FamilyTypeRef splitFamilyType(std::string_view value);

// A message for the user when a "url" or "familyType" value is not
// acceptable; nothing when it is (and always for the other kinds).
std::optional<std::string> validate(FamilyParameterKind kind, std::string_view value,
                                    const std::vector<FamilyDefinition>& families);

}  // namespace FamilyParameterKinds

// ---- records -----------------------------------------------------------------

struct FamilyParameter {
    std::string name;
    FamilyParameterKind kind = FamilyParameterKind::length;
    std::string value = "0";              // number, expression, or plain text for the text kinds
    std::optional<std::string> formula;   // when not blank it wins over value, type and overrides
    bool instance = true;                 // false: a type parameter
    std::optional<double> min;
    std::optional<double> max;
    std::optional<std::string> reporting;  // measurement the reporting updater takes
    std::optional<std::string> cell;       // table cell the spreadsheet updater reads

    friend bool operator==(const FamilyParameter&, const FamilyParameter&) = default;
};

// A 2D outline whose vertices are [x expression, y expression] pairs, or a
// built-in library profile sized by two expressions when `points` is empty.
struct FamilyProfile {
    std::string name;
    std::vector<std::vector<std::string>> points;
    std::optional<std::string> library;
    std::optional<std::string> width;
    std::optional<std::string> height;

    friend bool operator==(const FamilyProfile&, const FamilyProfile&) = default;
};

enum class FamilyFormKind { box, cylinder, extrusion, sweep, revolve, nested, blend, sweptBlend };

template <>
struct EnumTable<FamilyFormKind> {
    static constexpr std::pair<FamilyFormKind, std::string_view> entries[] = {
        {FamilyFormKind::box, "box"},         {FamilyFormKind::cylinder, "cylinder"},
        {FamilyFormKind::extrusion, "extrusion"}, {FamilyFormKind::sweep, "sweep"},
        {FamilyFormKind::revolve, "revolve"}, {FamilyFormKind::nested, "nested"},
        {FamilyFormKind::blend, "blend"},     {FamilyFormKind::sweptBlend, "sweptBlend"},
    };
};

struct FamilyForm {
    FamilyFormKind kind = FamilyFormKind::box;
    std::string name;
    std::string x = "0";
    std::string y = "0";
    std::string z = "0";
    std::string rotation = "0";  // degrees
    // "width", "depth", "height", "radius", "angle", "width2", "depth2",
    // "height2", and "anchor" ("corner" anchors at a corner).
    std::map<std::string, std::string> dims;
    std::optional<std::string> profile;   // profile of an extrusion, sweep or revolve; base of a blend
    std::vector<std::vector<std::string>> path;  // sweep path, coordinate expressions per point
    std::optional<std::string> material;  // a name, or "=" and a parameter holding the name
    std::optional<std::string> visible;   // left out when it evaluates to 0
    bool isVoid = false;                  // JSON "void": cuts instead of adding
    std::optional<std::string> arrayCount;
    std::optional<std::string> arrayDX;
    std::optional<std::string> arrayDY;
    std::optional<std::string> arrayDZ;
    std::optional<std::string> family;    // the family a nested form places
    std::optional<std::string> profile2;  // top of a blend, second profile of a swept blend
    std::optional<std::string> detail;    // detail levels that show it, comma separated
    std::optional<std::string> views;     // "plan", "model", "3d", comma separated

    // Shown at the detail level ("coarse", "medium", "fine").
    bool shows(std::string_view detail) const;
    bool inModel() const;
    bool inPlan() const;

    friend bool operator==(const FamilyForm&, const FamilyForm&) = default;
};

// A plan symbol line: vertices as [x expression, y expression].
struct FamilySymbolic {
    std::vector<std::vector<std::string>> points;
    bool closed = false;
    std::optional<std::string> detail;
    std::optional<std::string> visible;
    bool dashed = false;

    friend bool operator==(const FamilySymbolic&, const FamilySymbolic&) = default;
};

struct FamilyReferencePlane {
    std::string name;
    std::string axis;    // handed on unchanged by the family engine
    std::string offset;  // expression

    friend bool operator==(const FamilyReferencePlane&, const FamilyReferencePlane&) = default;
};

struct FamilyDefinition {
    std::string name;
    std::string category = "Generic Model";
    std::vector<FamilyParameter> parameters;  // stored order is the order of resolution
    std::vector<FamilyProfile> profiles;
    std::vector<FamilyForm> forms;
    // Type name to (parameter name to value text).
    std::map<std::string, std::map<std::string, std::string>> types;
    std::string description;
    std::vector<FamilyReferencePlane> referencePlanes;
    std::vector<FamilySymbolic> symbolic;
    std::optional<std::string> label;   // tag text; "{Mark}" stands for a parameter's value
    std::optional<std::string> source;  // carried through unchanged

    // First match ignoring case; copies.
    std::optional<FamilyParameter> parameter(std::string_view name) const;
    std::optional<FamilyProfile> profile(std::string_view name) const;

    friend bool operator==(const FamilyDefinition&, const FamilyDefinition&) = default;
};

// ---- document lookups --------------------------------------------------------

namespace Families {

// The first family of the document whose name matches ignoring case, copied;
// nothing for no name.
std::optional<FamilyDefinition> family(const ZorvaDocument& doc, const std::optional<std::string>& name);
// Position in the document's `families` list.
std::optional<std::size_t> familyIndex(const ZorvaDocument& doc, std::string_view name);

}  // namespace Families

// ---- detail levels and views -------------------------------------------------

namespace FamilyVisibility {

inline constexpr std::array<std::string_view, 3> detailLevels = {"coarse", "medium", "fine"};

// DETAILLEVEL lower-cased when it is one of detailLevels, else "medium".
std::string level(const ZorvaDocument& doc);

// No setting, or a blank one, includes everything; otherwise the item must
// equal one of the comma-separated words, all compared in lower case.
bool includes(const std::optional<std::string>& setting, std::string_view item);

}  // namespace FamilyVisibility

// ---- hashing and JSON --------------------------------------------------------

void hashAppend(Hasher& h, const FamilyParameter& v);
void hashAppend(Hasher& h, const FamilyProfile& v);
void hashAppend(Hasher& h, const FamilyForm& v);
void hashAppend(Hasher& h, const FamilySymbolic& v);
void hashAppend(Hasher& h, const FamilyReferencePlane& v);
void hashAppend(Hasher& h, const FamilyDefinition& v);

boost::json::value toJson(const FamilyParameter& v);
boost::json::value toJson(const FamilyProfile& v);
boost::json::value toJson(const FamilyForm& v);
boost::json::value toJson(const FamilySymbolic& v);
boost::json::value toJson(const FamilyReferencePlane& v);
boost::json::value toJson(const FamilyDefinition& v);
void fromJson(const boost::json::value& j, FamilyParameter& v);
void fromJson(const boost::json::value& j, FamilyProfile& v);
void fromJson(const boost::json::value& j, FamilyForm& v);
void fromJson(const boost::json::value& j, FamilySymbolic& v);
void fromJson(const boost::json::value& j, FamilyReferencePlane& v);
void fromJson(const boost::json::value& j, FamilyDefinition& v);

}  // namespace zorva
