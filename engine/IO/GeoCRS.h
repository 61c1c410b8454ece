#pragma once
// Coordinate reference systems of geographic files and of the IFC map
// conversion: UTM zones on WGS 84, geographic WGS 84 degrees, spherical Web
// Mercator metres and local metres. Parsing reads the short texts found in
// files and settings (EPSG codes, CRS84 URNs, "UTM 33S", "LOCAL"); the
// description prints a system back as its EPSG code. GeoMapper places
// incoming coordinates in the drawing around a geographic origin. All pure
// functions.

#include "engine/Math/Vector.h"

#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace zorva {

struct GeoCRS {
    enum class Case { utm, wgs84, webMercator, local };

    Case kind = Case::local;
    int zone = 0;       // utm only: 1 to 60
    bool north = true;  // utm only

    static GeoCRS utm(int zone, bool north) { return {Case::utm, zone, north}; }
    static GeoCRS wgs84() { return {Case::wgs84, 0, true}; }
    static GeoCRS webMercator() { return {Case::webMercator, 0, true}; }
    static GeoCRS local() { return {Case::local, 0, true}; }

    // Trimmed of blanks and tabs (not line breaks), compared in upper case;
    // nothing for a text that names no known system.
    static std::optional<GeoCRS> parse(std::string_view text);
    // "EPSG:326zz" / "EPSG:327zz", "EPSG:4326", "EPSG:3857", "local".
    std::string description() const;
    bool isGeographic() const { return kind == Case::wgs84; }
    // The zone of a position (no exception zones); the longitude must be finite.
    static GeoCRS utmZone(double lon, double lat);
    // (x, y) in this system from degrees; (lon, lat) in degrees from (x, y).
    // Non-finite input comes out non-finite.
    std::pair<double, double> fromLonLat(double lon, double lat) const;
    std::pair<double, double> toLonLat(double x, double y) const;

    friend bool operator==(const GeoCRS& a, const GeoCRS& b) {
        return a.kind == b.kind && (a.kind != Case::utm || (a.zone == b.zone && a.north == b.north));
    }
};

// Built once per import and used for every point of it: incoming coordinates
// of `crs` to drawing units (millimetres per unit `unitMM`) about the origin.
struct GeoMapper {
    GeoCRS crs;
    double originLat = 0;  // degrees
    double originLon = 0;  // degrees
    double unitMM = 1;     // millimetres per drawing unit
    Vec2 shift;            // metres subtracted from local coordinates

    // Local metres less the shift, scaled; any other system goes through
    // degrees and an equirectangular projection about the origin (the shift
    // is not applied then).
    Vec2 map(double x, double y) const;
};

}  // namespace zorva
