#pragma once
// The bridge between the engine's typed values and the loose JSON values in
// which agents and scripts pass arguments and receive results.
//
// Agents write objects the short way: a point as [x, y], a polyline vertex as
// [x, y, bulge], only the fields they care about. The bridge rewrites those
// short forms, fills every missing field from a default geometry of the named
// type, decodes the result with the records' own JSON coding and reports what
// is wrong in one line. On the way out, non-finite numbers become the texts
// "inf", "-inf" and "nan" so that every result is valid JSON.
//
// Everything here is a pure function over values; the constant tables are
// built on first use (thread-safe) and never change.

#include "engine/Math/Vector.h"
#include "engine/Model/BIMElement.h"

#include <boost/json/fwd.hpp>

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace zorva {

struct Entity;
struct Geometry;
struct ProjectInfo;
struct ZorvaDocument;

// What the bridge could not build or read; what() is the whole message.
class BridgeError : public std::runtime_error {
public:
    explicit BridgeError(const std::string& message) : std::runtime_error(message) {}
    std::string message() const { return what(); }
};

// A building element described by an agent, checked against the document but
// not yet added to it.
struct ElementSpec {
    BIMGeometry geometry;
    std::optional<std::int64_t> level;  // verified to exist
    std::optional<std::string> layer;
    std::optional<std::string> material;
    std::string name;
    std::map<std::string, std::string> props;

    friend bool operator==(const ElementSpec&, const ElementSpec&) = default;
};

namespace ZorvaJSON {

// ---- typed values to JSON and back ----

// The value's JSON form with non-finite numbers as "inf", "-inf", "nan".
// Never fails.
boost::json::value object(const ProjectInfo& value);
boost::json::value object(const ZorvaDocument& value);
boost::json::value object(const Entity& value);
boost::json::value object(const BIMElement& value);
boost::json::value object(const Geometry& value);
boost::json::value object(const BIMGeometry& value);

// Reads a geometry; a failure throws BridgeError: "missing field 'b'" for a
// missing key, else the reader's own description, " at ", and the dotted path.
Geometry decodeGeometry(const boost::json::value& j);
BIMGeometry decodeBIMGeometry(const boost::json::value& j);

// The whole document as agents receive it: the native file's document object
// (format version included, no envelope, no preview). Never fails.
boost::json::value documentJSON(const ZorvaDocument& doc);

// ---- short forms ----

// Member names whose arrays hold plain numbers and are never turned into points.
const std::set<std::string>& plainNumberArrays();

// Turns every array of two or three numbers into a point object {"x", "y"(, "z")},
// except under the members of plainNumberArrays(); `key` is the member name the
// value was found under (none at the top level). Never fails.
boost::json::value normalize(const boost::json::value& value, const std::optional<std::string>& key = std::nullopt);

// Brings each vertex of a polyline vertex list to {"p": {"x", "y"}, "bulge"};
// what it does not recognise passes unchanged. A non-array is returned as is.
boost::json::value vertices(const boost::json::value& value);
// The rule for one vertex.
boost::json::value vertex(const boost::json::value& value);

// ---- building and patching objects ----

// Default geometries by type key ("line", "wall", "door"...) and the alternative
// type names agents may use ("pline" -> "polyline"); keys of typeAliases are
// lower case.
const std::map<std::string, Geometry>& geometryDefaults();
const std::map<std::string, BIMGeometry>& elementDefaults();
const std::map<std::string, std::string>& typeAliases();

// Completes an agent's geometry object: resolves its "type" (aliases ignore
// letter case, other names are exact), rewrites short forms and lays the result
// over the default object that `defaults` gives for the type.
using DefaultLookup = std::function<std::optional<boost::json::value>(const std::string& type)>;
boost::json::object mergedWithDefaults(const boost::json::object& object, const DefaultLookup& defaults);

Geometry geometry(const boost::json::object& object);
BIMGeometry bimGeometry(const boost::json::object& object);

// A new entity (id 0) from a flat object or one with a "geometry" member; its
// layer defaults to the document's current layer, its colour to by layer.
Entity entity(const boost::json::value& value, const ZorvaDocument& doc);
// A new element's description; a door, window or opening must name a wall of
// the document as its host, and a given level must exist.
ElementSpec element(const boost::json::value& value, const ZorvaDocument& doc);

// Applies a partial change to the entity or element `id`: object fields by
// name, everything else laid over the current geometry. Layers it names are
// created; the object itself is written back only when the whole change holds.
void patch(ZorvaDocument& doc, std::int64_t id, const boost::json::object& change);

// ---- reading loose arguments ----

// A number (fraction dropped, clamped to the 64-bit range) or a text holding a
// decimal integer with an optional sign; anything else gives nothing.
std::optional<std::int64_t> intValue(const boost::json::value* value);
// A number, or a text that reads as one ("2.5", "1e3", "inf").
std::optional<double> doubleValue(const boost::json::value* value);
// [x, y, ...] or {"x", "y"} with entries that read as numbers.
std::optional<Vec2> point(const boost::json::value* value);
// One id, or the entries of an array that read as integers.
std::vector<std::int64_t> ids(const boost::json::value* value);
// The members of an object with their values as plain text; empty otherwise.
std::map<std::string, std::string> stringDict(const boost::json::value* value);
// A value as plain text: a text as it is, a number in decimal, true/false,
// null, and containers as compact JSON.
std::string describe(const boost::json::value& value);
// JSON text with sorted keys (indented when `pretty`).
std::string jsonString(const boost::json::value& value, bool pretty);

// ---- documents for agents ----

// Project, units, current layer and level, the tables' names, object counts by
// type and the drawing's bounds.
boost::json::object summary(const ZorvaDocument& doc);
// Entities of a type (letter case ignored, aliases resolved) and on a layer
// (letter case ignored), in document order, as JSON objects.
boost::json::array entities(const ZorvaDocument& doc, const std::optional<std::string>& type,
                            const std::optional<std::string>& layer);
// Elements of a type and on a level.
boost::json::array elements(const ZorvaDocument& doc, const std::optional<std::string>& type,
                            std::optional<std::int64_t> level);

}  // namespace ZorvaJSON
}  // namespace zorva

