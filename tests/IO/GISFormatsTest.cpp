#include "engine/Geometry/GeometryOps.h"
#include "engine/IO/GISFormats.h"
#include "engine/IO/GISImportError.h"
#include "engine/IO/GeoCRS.h"
#include "engine/IO/ImportDispatch.h"
#include "engine/Model/Document.h"
#include "engine/Model/Solid.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <unistd.h>

namespace zorva {
namespace {

constexpr double kGisPi = 3.14159265358979323846;

// ---- coordinate systems -------------------------------------------------------------

TEST(GeoCRSTest, ParsesTheShortTextsOfFilesAndSettings) {
    const struct {
        const char* text;
        std::optional<GeoCRS> crs;
    } cases[] = {
        {" epsg:4326 ", GeoCRS::wgs84()},
        {"epsg:4326\n", std::nullopt},
        {"urn:ogc:def:crs:OGC:1.3:CRS84", GeoCRS::wgs84()},
        {"WGS 84", GeoCRS::wgs84()},
        {"EPSG:900913", GeoCRS::webMercator()},
        {"3785", GeoCRS::webMercator()},
        {"EPSG:32633", GeoCRS::utm(33, true)},
        {"urn:ogc:def:crs:EPSG::32733", GeoCRS::utm(33, false)},
        {"EPSG:25832", GeoCRS::utm(32, true)},
        {"EPSG:32661", std::nullopt},
        {"EPSG:2056", std::nullopt},
        {"EPSG:99999999999999999999999", std::nullopt},
        {"UTM 33S", GeoCRS::utm(33, false)},
        {"utm33s", GeoCRS::utm(33, false)},
        {"UTM 33 S", GeoCRS::utm(33, true)},
        {"UTM 0N", std::nullopt},
        {"UTM 61", std::nullopt},
        {"UTM ZONE 33", std::nullopt},
        {"meters", GeoCRS::local()},
        {"", std::nullopt},
        {" \t ", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(GeoCRS::parse(c.text), c.crs) << '"' << c.text << '"';
    EXPECT_EQ(GeoCRS::utm(33, true).description(), "EPSG:32633");
    EXPECT_EQ(GeoCRS::utm(5, false).description(), "EPSG:32705");
    for (GeoCRS crs : {GeoCRS::utm(1, true), GeoCRS::utm(60, false), GeoCRS::wgs84(), GeoCRS::webMercator(),
                       GeoCRS::local()})
        EXPECT_EQ(GeoCRS::parse(crs.description()), crs) << crs.description();
    EXPECT_EQ(GeoCRS::utmZone(180, 0), GeoCRS::utm(60, true));
    EXPECT_EQ(GeoCRS::utmZone(-180, -0.0), GeoCRS::utm(1, true));
    EXPECT_EQ(GeoCRS::utmZone(-200, -1), GeoCRS::utm(1, false));
}

TEST(GeoCRSTest, ProjectsAndReturnsWithinAMillimetre) {
    const GeoCRS north = GeoCRS::utm(33, true), south = GeoCRS::utm(33, false);
    EXPECT_EQ(north.fromLonLat(15, 0), std::pair(500000.0, 0.0));
    EXPECT_EQ(south.fromLonLat(15, 0), std::pair(500000.0, 10000000.0));
    for (auto [lon, lat] : {north.toLonLat(500000, 0), south.toLonLat(500000, 10000000)}) {
        EXPECT_NEAR(lon, 15, 1e-12);
        EXPECT_NEAR(lat, 0, 1e-12);
    }
    EXPECT_EQ(GeoCRS::utm(32, true).fromLonLat(9, 47.3).first, 500000);
    const GeoCRS mercator = GeoCRS::webMercator();
    EXPECT_EQ(mercator.fromLonLat(0, 89).second, mercator.fromLonLat(0, 85.05112878).second);
    // Round trips: a millimetre of ground is about 9e-9 degrees.
    for (auto [lon, lat] : {std::pair(12.4, 52.5), std::pair(17.9, -33.9), std::pair(9.0, 0.0), std::pair(14.1, 70.0)}) {
        const GeoCRS zone = GeoCRS::utmZone(lon, lat);
        const auto [x, y] = zone.fromLonLat(lon, lat);
        const auto [lon2, lat2] = zone.toLonLat(x, y);
        EXPECT_NEAR(lon2, lon, 9e-9 / std::cos(lat * kGisPi / 180)) << lon << ", " << lat;
        EXPECT_NEAR(lat2, lat, 9e-9) << lon << ", " << lat;
        const auto [mx, my] = mercator.fromLonLat(lon, lat);
        const auto [mlon, mlat] = mercator.toLonLat(mx, my);
        EXPECT_NEAR(mlon, lon, 1e-9);
        EXPECT_NEAR(mlat, lat, 1e-9);
    }
    EXPECT_TRUE(std::isnan(north.fromLonLat(NAN, 10).first));
}

// cs2cs (proj-bin) is the oracle of the transverse Mercator series.
TEST(GeoCRSTest, AgreesWithCs2cs) {
    if (std::system("command -v cs2cs >/dev/null 2>&1") != 0) GTEST_SKIP() << "proj-bin is not installed";
    const struct {
        double lon, lat;
        GeoCRS zone;
    } cases[] = {{12.4, 52.5, GeoCRS::utm(33, true)}, {17.9, -33.9, GeoCRS::utm(34, false)},
                 {14.0, 0.5, GeoCRS::utm(33, true)}, {-71.0, 42.3, GeoCRS::utm(19, true)}};
    for (const auto& c : cases) {
        char command[200];
        std::snprintf(command, sizeof command, "echo '%.10f %.10f' | cs2cs -f %%.4f EPSG:4326 %s", c.lat, c.lon,
                      c.zone.description().c_str());
        std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command, "r"), pclose);
        ASSERT_TRUE(pipe);
        double x = 0, y = 0;
        ASSERT_EQ(std::fscanf(pipe.get(), "%lf %lf", &x, &y), 2) << command;
        const auto [ox, oy] = c.zone.fromLonLat(c.lon, c.lat);
        EXPECT_NEAR(ox, x, 1e-3) << command;
        EXPECT_NEAR(oy, y, 1e-3) << command;
    }
}

TEST(GeoMapperTest, PlacesCoordinatesAroundTheOrigin) {
    const GeoMapper geographic{GeoCRS::wgs84(), 0, 15, 1, Vec2()};
    EXPECT_EQ(geographic.map(15, 0), Vec2(0, 0));
    const double degree = kGisPi / 180 * 6378137 * 1000;  // millimetres of one degree on the equator
    EXPECT_DOUBLE_EQ(geographic.map(15, 1).y, degree);
    EXPECT_DOUBLE_EQ(geographic.map(16, 0).x, degree);
    const GeoMapper metres{GeoCRS::utm(33, true), 0, 15, 1000, Vec2(99, 99)};  // shift unused outside local
    EXPECT_NEAR(metres.map(500000, 0).x, 0, 1e-9);
    EXPECT_NEAR(metres.map(500000, 0).y, 0, 1e-9);
    const GeoMapper local{GeoCRS::local(), 50, 8, 10, Vec2(1000, 2000)};
    EXPECT_EQ(local.map(1000, 2000), Vec2(0, 0));
    EXPECT_EQ(local.map(1001, 2000.5), Vec2(100, 50));
    const GeoMapper northern{GeoCRS::wgs84(), 60, 10, 1, Vec2()};
    EXPECT_NEAR(northern.map(11, 60).x, degree / 2, 1e-6);
}

// ---- shapefiles ---------------------------------------------------------------------

// A main file: the header (code 9994, bounds) and records of raw content.
struct ShpBytes {
    std::string bytes = std::string(100, '\0');

    explicit ShpBytes(double xMin = 1000, double yMin = 2000, double xMax = 1010, double yMax = 2010) {
        bytes[2] = 0x27, bytes[3] = 0x0A;  // 9994, big-endian
        const double bounds[] = {xMin, yMin, xMax, yMax};
        std::memcpy(bytes.data() + 36, bounds, sizeof bounds);
    }
    static void putInt(std::string& s, std::int32_t v) { s.append(reinterpret_cast<const char*>(&v), 4); }
    static void putDouble(std::string& s, double v) { s.append(reinterpret_cast<const char*>(&v), 8); }
    ShpBytes& record(const std::string& content) {
        const std::uint32_t words = static_cast<std::uint32_t>(content.size() / 2);
        bytes += std::string(4, '\0');
        for (int shift : {24, 16, 8, 0}) bytes += static_cast<char>(words >> shift & 0xFF);
        bytes += content;
        return *this;
    }
    static std::string point(double x, double y) {
        std::string c;
        putInt(c, 1), putDouble(c, x), putDouble(c, y);
        return c;
    }
};

std::string dbfBytes(const std::vector<std::pair<std::string, int>>& fields,
                     const std::vector<std::vector<std::string>>& rows, std::uint32_t claimedRows = 0) {
    std::string d(32, '\0');
    d[0] = 3;
    const std::uint32_t count = claimedRows ? claimedRows : static_cast<std::uint32_t>(rows.size());
    std::memcpy(d.data() + 4, &count, 4);
    const std::uint16_t header = static_cast<std::uint16_t>(32 + 32 * fields.size() + 1);
    std::uint16_t length = 1;
    for (const auto& f : fields) length = static_cast<std::uint16_t>(length + f.second);
    std::memcpy(d.data() + 8, &header, 2);
    std::memcpy(d.data() + 10, &length, 2);
    for (const auto& [name, size] : fields) {
        std::string desc(32, '\0');
        desc.replace(0, name.size(), name);
        desc[11] = 'C';
        desc[16] = static_cast<char>(size);
        d += desc;
    }
    d += '\r';
    for (const auto& row : rows) {
        d += row[0];  // deletion flag
        for (std::size_t i = 0; i < fields.size(); ++i) {
            std::string v = row[i + 1];
            v.resize(static_cast<std::size_t>(fields[i].second), ' ');
            d += v;
        }
    }
    return d;
}

ZorvaDocument gisDocument(Units units = Units::millimeters) {
    ZorvaDocument doc;
    doc.units = units;
    doc.info.latitude = 0;
    doc.info.longitude = 15;
    return doc;
}

const PolylineGeom& polylineOf(const Entity& e) {
    const auto* p = e.geometry.as<PolylineGeom>();
    if (!p) throw std::runtime_error("not a polyline: " + e.typeName());
    return *p;
}

TEST(ShapefileTest, FramingErrorsAndDamagedRecords) {
    const ZorvaDocument doc = gisDocument();
    ShpBytes header;
    auto message = [&](std::string_view bytes) {
        try {
            Shapefile::entities(bytes, std::nullopt, std::nullopt, doc);
        } catch (const GISImportError& e) {
            return e.message();
        }
        return std::string("no error");
    };
    EXPECT_EQ(message(std::string_view(header.bytes).substr(0, 99)), "The .shp file is too short.");
    std::string wrong = header.bytes;
    wrong[3] = 0x0B;
    EXPECT_EQ(message(wrong), "Not an ESRI shapefile.");
    EXPECT_TRUE(Shapefile::entities(header.bytes, std::nullopt, std::nullopt, doc).empty());

    // Hostile counts give nothing and the next record is still read; a record
    // header running past the end stops the read.
    std::string hugeMultipoint;
    ShpBytes::putInt(hugeMultipoint, 8);
    hugeMultipoint += std::string(32, '\0');
    ShpBytes::putInt(hugeMultipoint, 0x7FFFFFFF);
    std::string hugePolygon;
    ShpBytes::putInt(hugePolygon, 5);
    hugePolygon += std::string(32, '\0');
    ShpBytes::putInt(hugePolygon, 0x7FFFFFFF), ShpBytes::putInt(hugePolygon, -5);
    ShpBytes damaged;
    damaged.record(hugeMultipoint).record(hugePolygon).record(ShpBytes::point(1001, 2001));
    damaged.record(ShpBytes::point(1002, 2002));
    damaged.bytes.resize(damaged.bytes.size() - 1);
    const std::vector<Entity> found = Shapefile::entities(damaged.bytes, std::nullopt, std::nullopt, doc);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].geometry, Geometry(Vec2(1001000, 2001000)));  // local metres: no .prj, projected bounds
    EXPECT_EQ(found[0].layer, "SHP");
}

TEST(ShapefileTest, AttributeRowsFollowTheirRecords) {
    const ZorvaDocument doc = gisDocument();
    ShpBytes shp;
    shp.record(ShpBytes::point(1000, 2000)).record(ShpBytes::point(1001, 2000)).record(ShpBytes::point(1002, 2000));
    const std::string dbf = dbfBytes({{"NAME", 8}, {"elev", 6}},
                                     {{" ", "A", "3.25"}, {"*", "B", "1"}, {" ", "C\xE9", "x"}}, 4000000000u);
    const auto rows = Shapefile::readDBF(dbf);
    ASSERT_EQ(rows.size(), 3u);  // the claimed count is capped by the bytes present
    const std::vector<Entity> found = Shapefile::entities(shp.bytes, dbf, std::nullopt, doc);
    ASSERT_EQ(found.size(), 3u);
    EXPECT_EQ(found[0].props, (std::map<std::string, std::string>{{"NAME", "A"}, {"elev", "3.25"}, {"elevation", "3250"}}));
    EXPECT_TRUE(found[1].props.empty());  // a deleted row
    EXPECT_EQ(found[2].props, (std::map<std::string, std::string>{{"NAME", "C\xC3\xA9"}, {"elev", "x"}}));
    // A truncated table keeps the rows that fit whole.
    EXPECT_EQ(Shapefile::readDBF(std::string_view(dbf).substr(0, dbf.size() - 1)).size(), 2u);
    EXPECT_TRUE(Shapefile::readDBF("short").empty());
}

TEST(ShapefileTest, SystemFromTheProjectionText) {
    const struct {
        const char* prj;
        std::optional<GeoCRS> crs;
    } cases[] = {
        {R"(PROJCS["WGS_1984_UTM_Zone_33N",GEOGCS["GCS_WGS_1984"]])", GeoCRS::utm(33, true)},
        {R"(PROJCS["WGS 84 / UTM zone 33",GEOGCS["WGS 84"],PARAMETER["false_northing",10000000],AUTHORITY["South"]])",
         GeoCRS::utm(33, false)},
        {R"(PROJCS["WGS_1984_UTM_Zone_61N"])", std::nullopt},
        {R"(PROJCS["WGS_1984_Web_Mercator_Auxiliary_Sphere"])", GeoCRS::webMercator()},
        {R"(GEOGCS["GCS_WGS_1984"])", GeoCRS::wgs84()},
        {R"(PROJCS["ETRS89_LAEA"])", GeoCRS::local()},
        {R"( GEOGCS["GCS_WGS_1984"])", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(Shapefile::crsFromPRJ(c.prj), c.crs) << c.prj;
}

class ShapefileFixtures : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        dir_ = std::filesystem::temp_directory_path() / ("zorva-shp-fixtures-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir_);
        const std::string script = std::string(ZORVA_TEST_DATA) + "/../IO/shp_fixtures.py";
        ready_ = std::system(("/usr/bin/python3 '" + script + "' '" + dir_.string() + "' 2>/dev/null").c_str()) == 0;
    }
    static void TearDownTestSuite() { std::filesystem::remove_all(dir_); }
    void SetUp() override {
        if (!ready_) GTEST_SKIP() << "python3-pyshp is not installed";
    }
    static inline std::filesystem::path dir_;
    static inline bool ready_ = false;
};

TEST_F(ShapefileFixtures, PolygonsWithHeightsAndMasses) {
    GISImportOptions options;
    options.masses = true;
    const std::vector<Entity> found = Shapefile::load(dir_ / "site.shp", gisDocument(), options);
    ASSERT_EQ(found.size(), 3u);  // outline, its mass, the flat ring without a height
    const PolylineGeom& ring = polylineOf(found[0]);
    EXPECT_TRUE(ring.closed);
    ASSERT_EQ(ring.vertices.size(), 4u);
    EXPECT_EQ(ring.vertices[2].p, Vec2(1010000, 2010000));
    EXPECT_EQ(found[0].props.at("elevation"), "12500");
    EXPECT_EQ(found[0].props.at("NAME"), "Block A");
    EXPECT_EQ(found[1].layer, "SHP-MASS");
    const auto* mass = found[1].geometry.as<SolidGeom>();
    ASSERT_TRUE(mass);
    EXPECT_EQ(mass->kind, SolidGeom::Kind::extrusion);
    EXPECT_EQ(mass->height, 10000);
    EXPECT_EQ(mass->profile.size(), 4u);
    EXPECT_FALSE(found[1].props.contains("elevation"));  // the Z keys stay on the outline
    EXPECT_FALSE(found[2].props.contains("elevation"));  // all-zero heights add nothing
    EXPECT_EQ(polylineOf(found[2]).vertices.size(), 3u);

    const std::vector<Entity> metres = Shapefile::load(dir_ / "site.shp", gisDocument(Units::meters));
    ASSERT_EQ(metres.size(), 2u);  // no masses unless asked
    EXPECT_EQ(metres[0].props.at("elevation"), "12.5");
    EXPECT_EQ(polylineOf(metres[0]).vertices[1].p, Vec2(1010, 2000));
}

TEST_F(ShapefileFixtures, PolylinePartsAndVertexHeights) {
    const std::vector<Entity> found = Shapefile::load(dir_ / "roads.shp", gisDocument());
    ASSERT_EQ(found.size(), 2u);
    EXPECT_FALSE(polylineOf(found[0]).closed);
    EXPECT_EQ(found[0].props.at("vertexZ"), "1000,1250.5");
    EXPECT_EQ(found[0].props.at("elevation"), "3250");  // from Elev
    EXPECT_EQ(found[1].props.at("elevation"), "1300");  // the part's own flat height wins
    EXPECT_EQ(polylineOf(found[1]).vertices.size(), 3u);
}

TEST_F(ShapefileFixtures, UtmZoneFromThePrjThroughTheImportDispatch) {
    GISFormats::install();
    const ZorvaDocument doc = gisDocument();
    const FileImport::ImportResult result = FileImport::load(dir_ / "survey.shp", std::nullopt, doc);
    EXPECT_EQ(result.summary, "2 shapefile features");
    const auto& found = result.document.entities;
    ASSERT_EQ(found.size(), 2u);
    const Vec2 origin = *found[0].geometry.as<Vec2>();
    EXPECT_NEAR(origin.x, 0, 1e-6);
    EXPECT_NEAR(origin.y, 0, 1e-6);
    EXPECT_EQ(found[0].props.at("z"), "7500");
    EXPECT_EQ(found[0].props.at("elevation"), "3250");
    EXPECT_FALSE(found[1].props.contains("elevation"));
    const Vec2 east = *found[1].geometry.as<Vec2>();
    // A kilometre east and north on the grid: 1/0.9996 km on the ground, and
    // northward the meridian's radius at the equator, a(1 - e²), is shorter
    // than the sphere's a.
    EXPECT_NEAR(east.x, 1000400, 100);
    EXPECT_NEAR(east.y, 1000400.0 * 6378137 / 6335439.3272928195, 100);
}

TEST(OSMHeightTest, ReadsHeightsAndLevels) {
    using Tags = std::map<std::string, std::string>;
    const struct {
        Tags tags;
        std::optional<double> metres;
    } cases[] = {
        {{{"height", "12 m"}}, 12},
        {{{"height", "40 ft"}}, 12.192},
        {{{"height", "12,5"}}, 12.5},
        {{{"height", "-3"}, {"building:height", "7"}}, 7},
        {{{"HEIGHT", "10.00"}}, 10},
        {{{"building:levels", "4"}, {"roof:height", "2"}}, 14},
        {{{"LEVELS", "2"}}, 6},
        {{{"height", "tall"}}, std::nullopt},
        {{{"name", "x"}}, std::nullopt},
    };
    for (const auto& c : cases) {
        const std::optional<double> h = OSMImporter::height(c.tags);
        ASSERT_EQ(h.has_value(), c.metres.has_value()) << c.tags.begin()->first;
        if (h) {
            EXPECT_NEAR(*h, *c.metres, 1e-9) << c.tags.begin()->first;
        }
    }
}

// ---- elevation grids ----------------------------------------------------------------

std::string gridMessage(const std::string& text) {
    try {
        ElevationGrid::parse(text);
    } catch (const GISImportError& e) {
        return e.message();
    }
    return "no error";
}

TEST(ElevationGridTest, ParsesHeadersAndValues) {
    const std::string text = "ncols 3\nnrows 2\nxllcorner 100\nyllcorner 200\ncellsize 10\n1 2 3\r\n4 5 6\n";
    const ElevationGrid::Grid grid = ElevationGrid::parse(text);
    const std::vector<Vec3> kept = ElevationGrid::points(grid, 1, 1000, true);
    ASSERT_EQ(kept.size(), 6u);
    EXPECT_EQ(kept.front(), Vec3(105000, 215000, 1000));
    EXPECT_EQ(kept.back(), Vec3(125000, 205000, 6000));
    const ElevationGrid::Grid centred =
        ElevationGrid::parse("NCOLS 3\nnrows 2\nxllcenter 100\nyllcenter 200\ncellsize 10\n1,2,3,x\n-9999 6 7\nNODATA_value -9999");
    EXPECT_EQ(centred.xll, 95);
    EXPECT_EQ(centred.yll, 195);
    EXPECT_EQ(centred.values.size(), 6u);  // the extra value is dropped
    const std::vector<Vec3> holes = ElevationGrid::points(centred, 1, 1000, true);
    ASSERT_EQ(holes.size(), 4u);  // "x" and the no-data value are left out
    EXPECT_EQ(holes.front(), Vec3(100000, 210000, 1000));

    const std::string unusable = "Not an ESRI ASCII grid (needs ncols, nrows and cellsize).";
    EXPECT_EQ(gridMessage("ncols 1\nnrows 2\ncellsize 1\n1 2"), unusable);
    EXPECT_EQ(gridMessage("ncols 2\nnrows 2\ncellsize 0\n1 2 3 4"), unusable);
    EXPECT_EQ(gridMessage("ncols 4e9\nnrows 2e9\ncellsize 1\n1"), "The grid has 1 values, expected 8000000000000000000.");
    EXPECT_EQ(gridMessage("ncols 5e9\nnrows 5e9\ncellsize 1\n1"), unusable);  // the count overflows
    EXPECT_EQ(gridMessage("ncols 3\nnrows 2\ncellsize 1\n1 2 3 4 5"), "The grid has 5 values, expected 6.");
}

TEST(ElevationGridTest, ThinsAndMakesTheToposurface) {
    ElevationGrid::Grid grid;
    grid.ncols = grid.nrows = 1000;
    grid.cell = 1;
    grid.values.assign(1000000, 1.0);
    EXPECT_EQ(ElevationGrid::points(grid, 1, 40000, false).size(), 201u * 201u);  // every 5th, plus the last
    const ElevationGrid::Grid small = ElevationGrid::parse("ncols 3\nnrows 3\nxllcenter 100\nyllcenter 200\n"
                                                           "cellsize 10\n1 2 1\n2 3 2\n1 2 1");
    EXPECT_EQ(ElevationGrid::points(small, 1, 1, false).size(), 4u);  // a budget below 4 counts as 4
    const Entity topo = ElevationGrid::topo(small, 1000, std::nullopt, 40000, false);
    EXPECT_EQ(topo.layer, "C-TOPO");
    EXPECT_TRUE(topo.geometry.as<SolidGeom>());
    EXPECT_EQ(topo.props.at("gridOrigin"), "95,195");
    EXPECT_EQ(topo.props.at("contourInterval"), "1");
    ElevationGrid::Grid two = small;
    two.nodata = 1;
    two.values = {1, 1, 1, 1, 5, 1, 1, 1, 6};
    try {
        ElevationGrid::topo(two, 1, std::nullopt, 40000, false);
        ADD_FAILURE();
    } catch (const GISImportError& e) {
        EXPECT_EQ(e.message(), "The grid has fewer than three valid cells.");
    }
}

// ---- OpenStreetMap ------------------------------------------------------------------

// Nodes 1 to 4 make a 10 m by 10 m square north-east of the origin (0, 15),
// counter-clockwise; node 5 lies west of it.
std::string osmDocument(const std::string& ways) {
    const double d = 10 / (kGisPi / 180 * 6378137);  // 10 m in degrees
    auto node = [](int id, double lat, double lon) {
        char buffer[120];
        std::snprintf(buffer, sizeof buffer, "<node id=\"%d\" lat=\"%.12f\" lon=\"%.12f\"/>", id, lat, lon);
        return std::string(buffer);
    };
    return "<?xml version=\"1.0\"?><osm version=\"0.6\">" + node(1, 0, 15) + node(2, 0, 15 + d) +
           node(3, d, 15 + d) + node(4, d, 15) + node(5, 0, 15 - d) + ways + "</osm>";
}

std::vector<Entity> osmRead(const std::string& ways, bool masses = true) {
    GISImportOptions options;
    options.masses = masses;
    return OSMImporter::entities(osmDocument(ways), gisDocument(), options);
}

TEST(OSMImporterTest, BuildingsAndTheirMasses) {
    const std::string square = "<nd ref=\"1\"/><nd ref=\"2\"/><nd ref=\"3\"/><nd ref=\"4\"/><nd ref=\"1\"/>";
    std::vector<Entity> found = osmRead("<way id=\"7\">" + square + "<tag k=\"building\" v=\"yes\"/>" +
                                        "<tag k=\"source\" v=\"survey\"/><tag k=\"name\" v=\"Hall\"/></way>");
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0].layer, "OSM-BUILDINGS");
    EXPECT_EQ(found[0].props, (std::map<std::string, std::string>{{"building", "yes"}, {"name", "Hall"}, {"osmId", "7"}}));
    const PolylineGeom& outline = polylineOf(found[0]);
    EXPECT_TRUE(outline.closed);
    ASSERT_EQ(outline.vertices.size(), 4u);
    EXPECT_NEAR(outline.vertices[2].p.x, 10000, 1e-3);  // the fixture's degrees carry 12 decimals
    EXPECT_NEAR(outline.vertices[2].p.y, 10000, 1e-3);
    const auto* mass = found[1].geometry.as<SolidGeom>();
    ASSERT_TRUE(mass);
    EXPECT_EQ(found[1].layer, "OSM-MASSES");
    EXPECT_EQ(mass->height, 9000);
    EXPECT_EQ(mass->origin, Vec3(0, 0, 0));

    const struct {
        std::string tags;
        double base, height;
        const char* heightM;
    } cases[] = {
        {"<tag k=\"building\" v=\"no\"/><tag k=\"height\" v=\"12\"/><tag k=\"min_height\" v=\"3\"/>", 3000, 9000, "12"},
        {"<tag k=\"building:part\" v=\"yes\"/><tag k=\"building:levels\" v=\"4\"/><tag k=\"roof:height\" v=\"2\"/>", 0, 14000, "14"},
        {"<tag k=\"building\" v=\"yes\"/><tag k=\"height\" v=\"40 ft\"/>", 0, 12192, "12.19"},
        {"<tag k=\"building\" v=\"yes\"/><tag k=\"height\" v=\"5\"/><tag k=\"min_height\" v=\"8\"/>", 8000, 1000, "5"},
    };
    for (const auto& c : cases) {
        // Clockwise this time: the mass profile turns round.
        found = osmRead("<way id=\"8\"><nd ref=\"1\"/><nd ref=\"4\"/><nd ref=\"3\"/><nd ref=\"2\"/><nd ref=\"1\"/>" +
                        c.tags + "<tag k=\"highway\" v=\"x\"/></way>");
        ASSERT_EQ(found.size(), 2u) << c.tags;
        EXPECT_EQ(found[0].layer, "OSM-BUILDINGS");
        EXPECT_EQ(found[0].props.at("heightM"), c.heightM);
        const auto& solid = *found[1].geometry.as<SolidGeom>();
        EXPECT_NEAR(solid.origin.z, c.base, 1e-9) << c.tags;
        EXPECT_NEAR(solid.height, c.height, 1e-6) << c.tags;
        EXPECT_GT(GeometryOps::signedArea(solid.profile), 0);
        EXPECT_EQ(solid.profile[1], polylineOf(found[0]).vertices[2].p);
    }
    EXPECT_EQ(osmRead("<way id=\"7\">" + square + "<tag k=\"building\" v=\"yes\"/></way>", false).size(), 1u);
}

TEST(OSMImporterTest, LayersOpenWaysAndMultipolygons) {
    const struct {
        std::string way;
        std::vector<std::string> layers;
        std::size_t points;
    } cases[] = {
        {"<nd ref=\"1\"/><nd ref=\"2\"/><nd ref=\"3\"/><nd ref=\"1\"/><tag k=\"landuse\" v=\"grass\"/>", {"OSM-AREAS"}, 3},
        {"<nd ref=\"1\"/><nd ref=\"2\"/><nd ref=\"3\"/><tag k=\"landuse\" v=\"grass\"/>", {}, 0},
        {"<nd ref=\"1\"/><nd ref=\"2\"/><tag k=\"natural\" v=\"water\"/>", {"OSM-WATER"}, 2},
        {"<nd ref=\"1\"/><nd ref=\"2\"/><nd ref=\"1\"/><tag k=\"railway\" v=\"rail\"/>", {"OSM-RAIL"}, 3},
        {"<nd ref=\"1\"/><nd ref=\"99\"/><nd ref=\"2\"/><tag k=\"highway\" v=\"path\"/>", {"OSM-ROADS"}, 2},
        {"<nd ref=\"1\"/><nd ref=\"99\"/><tag k=\"highway\" v=\"path\"/>", {}, 0},
        {"<nd ref=\"1\"/><nd ref=\"2\"/>", {}, 0},
    };
    for (const auto& c : cases) {
        const std::vector<Entity> found = osmRead("<way id=\"3\">" + c.way + "</way>");
        std::vector<std::string> layers;
        for (const Entity& e : found) layers.push_back(e.layer);
        EXPECT_EQ(layers, c.layers) << c.way;
        if (!found.empty()) {
            EXPECT_EQ(polylineOf(found[0]).vertices.size(), c.points) << c.way;
        }
    }
    // The outer ring split over three ways, the middle one stored reversed;
    // the inner way is left out.
    const std::vector<Entity> found = osmRead(
        "<way id=\"21\"><nd ref=\"1\"/><nd ref=\"2\"/></way>"
        "<way id=\"22\"><nd ref=\"4\"/><nd ref=\"3\"/><nd ref=\"2\"/></way>"
        "<way id=\"23\"><nd ref=\"4\"/><nd ref=\"1\"/></way>"
        "<way id=\"24\"><nd ref=\"5\"/><nd ref=\"1\"/><nd ref=\"2\"/><nd ref=\"5\"/></way>"
        "<relation id=\"30\"><member type=\"way\" ref=\"21\" role=\"outer\"/><member type=\"way\" ref=\"22\"/>"
        "<member type=\"node\" ref=\"5\"/><member type=\"way\" ref=\"24\" role=\"inner\"/>"
        "<member type=\"way\" ref=\"23\" role=\"outer\"/><member type=\"way\" ref=\"404\"/>"
        "<tag k=\"type\" v=\"multipolygon\"/><tag k=\"natural\" v=\"wood\"/></relation>");
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].layer, "OSM-AREAS");
    EXPECT_EQ(found[0].props.at("osmId"), "30");
    EXPECT_TRUE(polylineOf(found[0]).closed);
    EXPECT_EQ(polylineOf(found[0]).vertices.size(), 4u);
}

TEST(OSMImporterTest, RefusesWhatIsNoOpenStreetMapFile) {
    for (std::string text : {std::string("<osm><way id=\"1\"><nd ref=\"1\"/></way></osm>"), std::string("<osm><node"),
                             osmDocument("").substr(0, 120), std::string("{\"type\": 1}"),
                             std::string("<!DOCTYPE osm [<!ENTITY a \"aaaa\">]><osm>&a;<node id=\"1\" lat=\"1\" lon=\"1\"/></osm>")}) {
        try {
            OSMImporter::entities(text, gisDocument(), {});
            ADD_FAILURE() << text;
        } catch (const GISImportError& e) {
            EXPECT_EQ(e.message(), "Not an OpenStreetMap XML file (no nodes).");
        }
    }
}

}  // namespace
}  // namespace zorva
