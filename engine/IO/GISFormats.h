#pragma once
// Readers of geographic vector files: ESRI shapefiles (.shp with its .dbf
// attribute table and .prj projection text) and OpenStreetMap XML, whose
// building-height rule shapefile masses share. Readers return drafting
// entities with id 0 in the document's drawing units; the caller assigns ids
// and creates the layers they name. Failures throw GISImportError.

#include "engine/IO/GeoCRS.h"
#include "engine/Math/Vector.h"
#include "engine/Model/Entity.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zorva {

struct ZorvaDocument;

struct GeoOrigin {
    double lat = 0;  // degrees
    double lon = 0;  // degrees
};

// The settings of a geographic import.
struct GISImportOptions {
    std::optional<GeoOrigin> origin;  // absent: the document's project latitude and longitude
    std::optional<GeoCRS> crs;        // absent: from the .prj text, else guessed from the bounds
    Vec2 shift;                       // metres subtracted from local coordinates
    std::optional<std::string> layer; // absent: the reader's own layer
    bool masses = false;              // extrude block masses from polygon heights
};

// Collects the nodes, ways and relations of an OpenStreetMap XML document
// from the XML reader's element events.
struct OSMParser {
    struct Way {
        std::int64_t id = 0;
        std::vector<std::int64_t> refs;
        std::map<std::string, std::string> tags;
    };
    struct Member {
        std::int64_t ref = 0;  // a way id
        std::string role;
    };
    struct Relation {
        std::int64_t id = 0;
        std::vector<Member> members;
        std::map<std::string, std::string> tags;
    };
    struct LatLon {
        double lat = 0;
        double lon = 0;
    };

    std::map<std::int64_t, LatLon> nodes;
    std::vector<Way> ways;
    std::vector<Relation> relations;
    std::string ctx;  // the open node, way or relation element; empty between them

    // Attributes as name, value pairs ending in a null pointer.
    void didStartElement(std::string_view name, const char** attributes);
    void didEndElement(std::string_view name);
};

namespace OSMImporter {
// Buildings, roads, rail, water and areas as outlines on the "OSM-..."
// layers, multipolygon outer rings joined; with `masses`, building masses on
// "OSM-MASSES". Only `origin` and `masses` of the options are read.
std::vector<Entity> entities(std::string_view xml, const ZorvaDocument& doc, const GISImportOptions& options = {});
// The height in metres a building's tags give: "height", "building:height"
// or "HEIGHT", else levels × 3 plus "roof:height". Values may carry a
// decimal comma and "ft" or "'" (feet); a leading sign or letter reads as
// nothing.
std::optional<double> height(const std::map<std::string, std::string>& tags);
}  // namespace OSMImporter

namespace Shapefile {
// Reads the .shp file and its .dbf/.prj siblings (extension in lower, then
// upper case); missing or unreadable siblings count as absent. The main
// file's read error is passed on.
std::vector<Entity> load(const std::filesystem::path& shp, const ZorvaDocument& doc,
                         const GISImportOptions& options = {});
// The records in file order: points, polylines and closed outlines on the
// options' layer (else "SHP"), each with its attribute row; masses on the
// layer + "-MASS" when asked. A broken record header ends the read; a
// malformed record gives nothing and the next is read.
std::vector<Entity> entities(std::string_view shp, const std::optional<std::string>& dbf,
                             const std::optional<std::string>& prj, const ZorvaDocument& doc,
                             const GISImportOptions& options = {});
// One attribute map per record (empty for a deleted one); the rows that fit
// the data whole.
std::vector<std::map<std::string, std::string>> readDBF(std::string_view bytes);
std::optional<GeoCRS> crsFromPRJ(std::string_view text);

}  // namespace Shapefile

namespace ElevationGrid {
// An ESRI ASCII grid: heights in metres, row 0 the northern row.
struct Grid {
    std::int64_t ncols = 0;
    std::int64_t nrows = 0;
    double xll = 0;  // lower-left corner of the lower-left cell, metres
    double yll = 0;
    double cell = 0;
    std::optional<double> nodata;
    std::vector<double> values;  // ncols × nrows, row by row from the top; NaN where a token did not read

    // The value when it is finite and not the no-data value.
    std::optional<double> value(std::int64_t col, std::int64_t row) const;
};

Grid parse(std::string_view text);
// Cell centres of valid cells in drawing units, thinned by an even step to
// about maxPoints (at least 4), the last row and column always taken.
std::vector<Vec3> points(const Grid& grid, double unitMM, std::size_t maxPoints, bool keepCoordinates);
// One toposurface entity on "C-TOPO".
Entity topo(const Grid& grid, double unitMM, std::optional<double> interval, std::size_t maxPoints,
            bool keepCoordinates);
}  // namespace ElevationGrid

namespace GISFormats {
// The "shp", "osm" and "asc" rows of the file-import table.
void install();
}  // namespace GISFormats

}  // namespace zorva
