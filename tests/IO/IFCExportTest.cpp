#include "IfcTestSupport.h"

#include "engine/IO/ChildProcess.h"
#include "engine/IO/DocumentIO.h"
#include "engine/IO/GeoCRS.h"
#include "engine/IO/IFCClassMap.h"
#include "engine/IO/IFCSchemaConvert.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace zorva {
namespace {

using testing::ifcCount;
using testing::ifcFileProblems;
using testing::ifcLineWith;
using testing::ifcLines;

constexpr std::int64_t kIfcFixedClock = 1714555800;  // 2024-05-01T09:30:00Z

// A document without levels, elements or entities.
ZorvaDocument ifcEmptyDoc() {
    ZorvaDocument doc;
    doc.levels.mut().clear();
    doc.elements = {};
    doc.entities = {};
    return doc;
}

std::string ifcBuild(const ZorvaDocument& doc, const std::vector<MeshGroup>& meshes = {},
                     IFCExportOptions options = {}, std::int64_t clock = kIfcFixedClock) {
    IFCBuilder b(doc, meshes);
    b.options = options;
    b.clock = [clock] { return clock; };
    return b.build();
}

BIMElement ifcElement(std::int64_t id, BIMGeometry g, std::int64_t level = 0) {
    BIMElement e;
    e.id = id;
    e.level = level;
    e.geometry = std::move(g);
    return e;
}

WallGeom ifcWall(Vec2 a, Vec2 b, double thickness = 200, double height = 3000) {
    WallGeom w;
    w.start = a;
    w.end = b;
    w.thickness = thickness;
    w.height = height;
    return w;
}

// ---- GlobalIds and STEP values ------------------------------------------------

TEST(IfcValueTextTest, GlobalIdsAreStableHashesOfTheirKeys) {
    EXPECT_EQ(IFCExporter::guid("abc"), "0FqNsH4Kb2K9CisceUSJD$");
    EXPECT_EQ(IFCExporter::guid("abc"), IFCExporter::guid("abc"));
    EXPECT_NE(IFCExporter::guid("abc"), IFCExporter::guid("abd"));
    for (const std::string& key : std::vector<std::string>{"", "element:1", "storey:0", "\xFF\xFE", std::string(1000, 'x')})
        EXPECT_TRUE(IFCExporter::isValidGuid(IFCExporter::guid(key))) << key;
    const std::array<std::uint8_t, 16> bytes = {0x0f, 0xd1, 0x7d, 0x91, 0x11, 0x49, 0x42, 0x50,
                                                0x93, 0x2c, 0xda, 0x6a, 0x1e, 0x71, 0x33, 0x7f};
    EXPECT_EQ(IFCExporter::compress(bytes), "0FqNsH4Kb2K9CisceUSJD$");
    for (std::string bad : {"0FqNsH4Kb2K9CisceUSJD", "0FqNsH4Kb2K9CisceUSJD$$", "4FqNsH4Kb2K9CisceUSJD$",
                            "0FqNsH4Kb2K9Cisce-SJD$", "0FqNsH4Kb2K9Cisce+SJD$"})
        EXPECT_FALSE(IFCExporter::isValidGuid(bad)) << bad;
}

TEST(IfcValueTextTest, StringsAreEscapedScalarByScalar) {
    const std::pair<std::string, std::string> cases[] = {
        {"it's", "'it''s'"},
        {"\xC3\xA9", "'\\X2\\00E9\\X0\\'"},
        {"\xF0\x9F\x98\x80", "'\\X4\\0001F600\\X0\\'"},
        {"", "''"},
        {"a\nb\tc", "'a b c'"},
        {"\x7F", "'\\X2\\007F\\X0\\'"},
        {"back\\slash", "'back\\\\slash'"},
        {"bad \xFF\xC3", "'bad \\X2\\FFFD\\X0\\\\X2\\FFFD\\X0\\'"},  // invalid UTF-8 reads as U+FFFD
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(IFCExporter::str(in), out) << in;
}

TEST(IfcValueTextTest, RealsHaveOnePointAndNoExponent) {
    const std::pair<double, std::string> cases[] = {
        {0, "0."},           {2, "2."},
        {-3, "-3."},         {1.5, "1.5"},
        {1234.56789, "1234.56789"}, {2.0000004, "2."},
        {0.0000004, "0."},   {-0.0000004, "0."},
        {1e20, "100000000000000000000."}, {std::nan(""), "0."},
        {INFINITY, "0."},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(IFCExporter::real(in), out) << in;
    const std::string huge = IFCExporter::real(-1e300);
    EXPECT_EQ(huge.size(), 303u);
    EXPECT_EQ(huge.find_first_of("eE,"), std::string::npos);
    EXPECT_EQ(huge.back(), '.');
}

// ---- options ----------------------------------------------------------------------

TEST(IfcOptionsTest, NamesAndDrawingVariables) {
    using S = IFCExportOptions::Schema;
    using V = IFCExportOptions::ModelView;
    const std::pair<std::string, std::optional<S>> schemas[] = {
        {"ifc4x3_add2", S::ifc4x3}, {"IFC4.3", S::ifc4x3}, {"4.3", S::ifc4x3}, {"IFC2X3_TC1", S::ifc2x3},
        {"2.3", S::ifc2x3},         {"ifc4", S::ifc4},     {"IFC5", std::nullopt}, {" IFC4", std::nullopt},
    };
    for (const auto& [text, schema] : schemas) EXPECT_EQ(IFCExportOptions::parseSchema(text), schema) << text;
    EXPECT_EQ(IFCExportOptions::parseView("ReferenceView_V1.2"), V::referenceView);
    EXPECT_EQ(IFCExportOptions::parseView("dtv"), V::designTransferView);
    EXPECT_EQ(IFCExportOptions::parseView("cv"), V::coordinationView);
    EXPECT_EQ(IFCExportOptions::parseView("x"), std::nullopt);

    ZorvaDocument doc = ifcEmptyDoc();
    EXPECT_EQ(IFCExportOptions::from(doc), IFCExportOptions());
    doc.setVariable("IFCSCHEMA", "IFC5");
    doc.setVariable("IFCQUANTITIES", "False");
    doc.setVariable("IFCGEOREF", "nope");
    IFCExportOptions o = IFCExportOptions::from(doc);
    EXPECT_EQ(o.schema, S::ifc4);
    EXPECT_FALSE(o.quantities);
    EXPECT_TRUE(o.georeference);

    doc.setVariable("IFCSCHEMA", "IFC2X3");
    doc.setVariable("IFCMVD", "ReferenceView");
    o = IFCExportOptions::from(doc);
    EXPECT_EQ(o.modelView, V::referenceView);
    EXPECT_EQ(o.effectiveView(), V::coordinationView);
    EXPECT_FALSE(o.tessellated());
    const std::string text = IFCExporter::exportIFC(doc, {});
    EXPECT_NE(text.find("FILE_DESCRIPTION(('ViewDefinition [CoordinationView_V2.0]'),'2;1');"), std::string::npos);
    EXPECT_NE(text.find("FILE_SCHEMA(('IFC2X3'));"), std::string::npos);
    EXPECT_EQ(ifcCount(text, "IFCMAPCONVERSION"), 0u);

    doc.setVariable("IFCSCHEMA", "ifc4x3");
    doc.setVariable("IFCMVD", "cv");
    o = IFCExportOptions::from(doc);
    EXPECT_EQ(o.effectiveView(), V::referenceView);
    EXPECT_NE(IFCExporter::exportIFC(doc, {}).find("FILE_SCHEMA(('IFC4X3_ADD2'));"), std::string::npos);
}

// ---- the frame ------------------------------------------------------------------

TEST(IfcFrameTest, EmptyDocumentWritesTheFrameExactly) {
    ZorvaDocument doc = ifcEmptyDoc();
    doc.info.name = "";
    doc.info.author = "";
    doc.info.latitude = -12.5;
    doc.info.longitude = 0;
    doc.info.northAngle = 90;
    const std::string text = ifcBuild(doc);
    const auto lines = ifcLines(text);
    ASSERT_GT(lines.size(), 30u);
    EXPECT_EQ(lines[0], "ISO-10303-21;");
    EXPECT_EQ(lines[2], "FILE_DESCRIPTION(('ViewDefinition [ReferenceView_V1.2]'),'2;1');");
    EXPECT_EQ(lines[3],
              "FILE_NAME('.ifc','2024-05-01T09:30:00Z',('Architect'),('Velquara'),'Velquara Zorva Tool','Velquara "
              "Zorva Tool','');");
    EXPECT_EQ(lines[4], "FILE_SCHEMA(('IFC4'));");
    EXPECT_EQ(lines[7], "#1=IFCPERSON($,'Architect',$,$,$,$,$,$);");
    EXPECT_EQ(lines[8], "#2=IFCORGANIZATION($,'Velquara',$,$,$);");
    EXPECT_EQ(lines[11], "#5=IFCOWNERHISTORY(#3,#4,$,.ADDED.,$,$,$,1714555800);");
    EXPECT_EQ(lines[12], "#6=IFCSIUNIT(*,.LENGTHUNIT.,.MILLI.,.METRE.);");
    EXPECT_EQ(lines[21], "#15=IFCDIRECTION((-1.,0.));");
    EXPECT_EQ(lines[22], "#16=IFCGEOMETRICREPRESENTATIONCONTEXT($,'Model',3,1.E-05,#14,#15);");
    EXPECT_NE(ifcLineWith(text, "IFCSITE").find(",.ELEMENT.,(-12,-30,0,0),(0,0,0,0),0.,$,$);"), std::string::npos);
    EXPECT_NE(ifcLineWith(text, "IFCBUILDINGSTOREY").find("'Level 0',$,$"), std::string::npos);
    EXPECT_NE(ifcLineWith(text, "IFCPROJECT").find(",'',$,$,$,$,(#16),#10);"), std::string::npos);
    EXPECT_EQ(ifcCount(text, "IFCRELCONTAINEDINSPATIALSTRUCTURE"), 0u);
    EXPECT_EQ(ifcCount(text, "IFCMAPCONVERSION"), 1u);  // latitude -12.5 lies in a UTM zone
    EXPECT_EQ(lines.back(), "END-ISO-10303-21;");
    EXPECT_TRUE(ifcFileProblems(text).empty());

    // Two exports differ only in their times.
    std::string later = ifcBuild(doc, {}, {}, kIfcFixedClock + 3600);
    const std::string stamp = "2024-05-01T10:30:00Z";
    later.replace(later.find(stamp), stamp.size(), "2024-05-01T09:30:00Z");
    later.replace(later.find("1714559400"), 10, "1714555800");
    EXPECT_EQ(later, text);
}

TEST(IfcFrameTest, StoreysSortByElevationAndScaleToMillimetres) {
    ZorvaDocument doc = ifcEmptyDoc();
    doc.units = Units::meters;
    for (auto [id, elevation] : {std::pair{7, 3.0}, {8, 0.0}, {9, 3.0}}) {
        Level l;
        l.id = id;
        l.name = "L" + std::to_string(id);
        l.elevation = elevation;
        doc.levels.mut().push_back(l);
    }
    const std::string text = ifcBuild(doc);
    const std::size_t a = text.find("'L8'"), b = text.find("'L7'"), c = text.find("'L9'");
    EXPECT_TRUE(a < b && b < c);
    EXPECT_NE(ifcLineWith(text, "IFCBUILDINGSTOREY", "'L7'").find(",.ELEMENT.,3000.);"), std::string::npos);
    EXPECT_NE(ifcLineWith(text, "IFCBUILDINGSTOREY", "'L7'").find(IFCExporter::str(IFCExporter::guid("storey:7"))),
              std::string::npos);
    EXPECT_NE(text.find("IFCCARTESIANPOINT((0.,0.,3000.))"), std::string::npos);
}

TEST(IfcFrameTest, KeptGlobalIdsGoToTheFirstElementThatCarriesThem) {
    ZorvaDocument doc = ifcEmptyDoc();
    const std::string kept = "1abcdefghijklmnopqrstu";
    for (std::int64_t id : {1, 2, 3}) {
        BIMElement e = ifcElement(id, ifcWall({0, 0}, {1000, 0}));
        e.props["ifcGuid"] = id == 3 ? "4abcdefghijklmnopqrstu" : kept;
        doc.elements.push_back(e);
    }
    const std::string text = ifcBuild(doc);
    EXPECT_NE(ifcLineWith(text, "IFCWALL", "'1'").find("'" + kept + "'"), std::string::npos);
    EXPECT_NE(ifcLineWith(text, "IFCWALL", "'2'").find(IFCExporter::str(IFCExporter::guid("element:2"))),
              std::string::npos);
    EXPECT_NE(ifcLineWith(text, "IFCWALL", "'3'").find(IFCExporter::str(IFCExporter::guid("element:3"))),
              std::string::npos);
    EXPECT_EQ(text.find("ifcGuid"), std::string::npos);

    // A kept id may equal the derived id of another element; the file check reports it.
    doc.elements.mut(0).props["ifcGuid"] = IFCExporter::guid("element:3");
    const auto problems = ifcFileProblems(ifcBuild(doc));
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_EQ(problems[0].rfind("duplicate GlobalId", 0), 0u);
}

TEST(IfcFileTest, BadInputStillGivesWellFormedFiles) {
    ZorvaDocument doc = ifcEmptyDoc();
    const double bad[] = {NAN, 1e300, -INFINITY};
    std::int64_t id = 1;
    for (double v : bad) {
        BIMElement w = ifcElement(id++, ifcWall({v, 0}, {1000, v}));
        w.name = "ctl\x01\x7F and \xC3(";
        w.props = {{"Pset_WallCommon.FireRating", "\xFF\xFE"}, {"note", "line\nbreak"}};
        doc.elements.push_back(w);
        doc.elements.push_back(ifcElement(id++, ifcWall({0, 0}, {0, 0})));
        BeamGeom beam;
        beam.end = {v, 0};
        doc.elements.push_back(ifcElement(id++, beam));
        SlabGeom slab;
        slab.boundary = {{0, 0}, {v, 0}, {v, v}};
        slab.slope = 88;
        doc.elements.push_back(ifcElement(id++, slab));
        slab.slope = v;
        doc.elements.push_back(ifcElement(id++, slab));
        slab.slope = 10;
        slab.slopeDirection = v;
        doc.elements.push_back(ifcElement(id++, slab));
        SpaceGeom space;
        doc.elements.push_back(ifcElement(id++, space));
        OpeningGeom orphan;
        orphan.hostWall = 9999;
        doc.elements.push_back(ifcElement(id++, orphan));
        OpeningGeom hosted;
        hosted.kind = OpeningKind::door;
        hosted.hostWall = 1;
        hosted.width = v;
        doc.elements.push_back(ifcElement(id++, hosted));
        RailingGeom rail;
        rail.path = {{v, v}};
        doc.elements.push_back(ifcElement(id++, rail));
        ComponentGeom comp;
        comp.position = {v, v};
        comp.size = {v, 1, 1};
        doc.elements.push_back(ifcElement(id++, comp));
    }
    doc.info.latitude = 1e300;
    doc.info.northAngle = NAN;
    for (auto schema : {IFCExportOptions::Schema::ifc2x3, IFCExportOptions::Schema::ifc4}) {
        const auto problems = ifcFileProblems(ifcBuild(doc, {}, IFCExportOptions(schema, {}, true)));
        EXPECT_TRUE(problems.empty()) << problems.front();
    }
}

// ---- geometry primitives --------------------------------------------------------

TEST(IfcPrimitiveTest, PlacementsLoopsAndProfiles) {
    ZorvaDocument doc = ifcEmptyDoc();
    std::vector<MeshGroup> none;
    IFCBuilder b(doc, none);
    b.zDir = 99;
    b.placement(std::nullopt, {0, 0, 0}, Vec2{1, 0});
    b.placement(5, {0, 0, 0}, Vec2{0, 2});
    EXPECT_EQ(b.lines[1], "#2=IFCAXIS2PLACEMENT3D(#1,$,$);");
    EXPECT_EQ(b.lines[2], "#3=IFCLOCALPLACEMENT($,#2);");
    EXPECT_EQ(b.lines[4], "#5=IFCDIRECTION((0.,1.,0.));");
    EXPECT_EQ(b.lines[5], "#6=IFCAXIS2PLACEMENT3D(#4,#99,#5);");
    EXPECT_EQ(b.lines[6], "#7=IFCLOCALPLACEMENT(#5,#6);");

    const std::vector<Vec2> cleaned = IFCBuilder::cleanLoop({{0, 0}, {0, 0}, {1, 0}, {1, 1}, {0, 0}});
    ASSERT_EQ(cleaned.size(), 3u);
    EXPECT_EQ(IFCBuilder::cleanLoop({{1, 1}}).size(), 1u);

    b.lines.clear();
    b.nextId = 1;
    const auto profile = b.arbitraryProfile({{0, 0}, {0, 10}, {10, 10}, {10, 0}}, {{{2, 2}, {4, 2}, {4, 4}}, {{1, 1}, {2, 2}}});
    ASSERT_TRUE(profile);
    EXPECT_EQ(b.lines[0], "#1=IFCCARTESIANPOINT((10.,0.));");  // turned counter-clockwise
    EXPECT_EQ(b.lines[1], "#2=IFCCARTESIANPOINT((10.,10.));");
    EXPECT_EQ(b.lines[4], "#5=IFCPOLYLINE((#1,#2,#3,#4,#1));");
    EXPECT_EQ(b.lines[5], "#6=IFCCARTESIANPOINT((4.,4.));");  // hole turned clockwise
    EXPECT_EQ(b.lines[6], "#7=IFCCARTESIANPOINT((4.,2.));");
    EXPECT_EQ(b.lines.back(), "#10=IFCARBITRARYPROFILEDEFWITHVOIDS(.AREA.,$,#5,(#9));");
    EXPECT_FALSE(b.arbitraryProfile({{0, 0}, {1, 1}}, {}));
    EXPECT_TRUE(b.arbitraryProfile({{0, 0}, {1, 1}, {2, 2}}, {}));

    b.extrusion(1, 0, {0, 0, 0});
    EXPECT_NE(b.lines.back().find(",#99,0.001);"), std::string::npos);
    b.rectangle({0, 0}, 0, 5);
    EXPECT_NE(b.lines.back().find(",0.001,5.);"), std::string::npos);
    const std::size_t before = b.lines.size();
    b.shape({1}, "SweptSolid", {{0, 0}});
    EXPECT_EQ(b.lines.size(), before + 2);  // one axis point: the body alone
}

// ---- walls, openings, slabs, columns, beams, spaces -----------------------------

TEST(IfcElementTest, WallGeometryLayersAndProperties) {
    ZorvaDocument doc = ifcEmptyDoc();
    WallType type;
    type.name = "Exterior Partition";
    type.plies = {{"Gypsum", 12.5, "Finish"}, {"Brick", 150, "Structure"}, {"gypsum", 12.5, "Finish"}};
    doc.wallTypes.mut().push_back(type);
    BIMElement centre = ifcElement(1, ifcWall({0, 0}, {5000, 0}));
    centre.material = "Concrete";
    doc.elements.push_back(centre);
    WallGeom left = ifcWall({0, 0}, {5000, 0});
    left.justification = WallJustification::left;
    left.wallType = "Exterior Partition";
    doc.elements.push_back(ifcElement(2, left));
    WallGeom typed = ifcWall({0, 1000}, {5000, 1000});
    typed.wallType = "Exterior Partition";
    doc.elements.push_back(ifcElement(3, typed));
    doc.elements.push_back(ifcElement(4, ifcWall({0, 0}, {0.0005, 0})));

    const std::string text = ifcBuild(doc);
    EXPECT_TRUE(ifcFileProblems(text).empty());
    EXPECT_NE(text.find("IFCRECTANGLEPROFILEDEF(.AREA.,$,#"), std::string::npos);
    EXPECT_NE(text.find("IFCCARTESIANPOINT((2500.,0.))"), std::string::npos);
    EXPECT_NE(text.find(",5000.,200.);"), std::string::npos);
    EXPECT_NE(text.find(",3000.);"), std::string::npos);  // the extrusion depth
    EXPECT_NE(text.find("IFCCARTESIANPOINT((0.,-100.,0.))"), std::string::npos);
    EXPECT_EQ(ifcCount(text, "IFCWALL"), 3u);  // the 0.0005 mm wall is left out
    EXPECT_EQ(ifcCount(text, "IFCMATERIALLAYERSETUSAGE"), 1u);
    EXPECT_NE(ifcLineWith(text, "IFCMATERIALLAYERSETUSAGE").find(",.AXIS2.,.POSITIVE.,-87.5,$);"), std::string::npos);
    EXPECT_EQ(ifcCount(text, "IFCMATERIAL"), 3u);  // Gypsum (gypsum shares it), Brick, Concrete
    EXPECT_EQ(ifcCount(text, "IFCRELASSOCIATESMATERIAL"), 3u);
    const std::string wall2 = ifcLineWith(text, "IFCWALL", "'2'");
    EXPECT_NE(wall2.find("'Wall 2',$,'Exterior Partition'"), std::string::npos);
    // Exterior by type default, not load-bearing because of "partition".
    EXPECT_NE(text.find("IFCPROPERTYSINGLEVALUE('LoadBearing',$,IFCBOOLEAN(.F.),$)"), std::string::npos);
    EXPECT_NE(text.find("IFCPROPERTYSINGLEVALUE('IsExternal',$,IFCBOOLEAN(.T.),$)"), std::string::npos);
    EXPECT_NE(text.find("IFCPROPERTYSINGLEVALUE('Reference',$,IFCIDENTIFIER('wall'),$)"), std::string::npos);
}

TEST(IfcElementTest, OpeningsVoidTheirWallsAndFillsTakeTheirMeshes) {
    ZorvaDocument doc = ifcEmptyDoc();
    doc.elements.push_back(ifcElement(1, ifcWall({0, 0}, {4000, 0}, 200, 3000)));
    OpeningGeom win;
    win.kind = OpeningKind::window;
    win.hostWall = 1;
    win.offset = 2000;
    win.width = 1000;
    win.height = 1500;
    win.sill = 2000;
    doc.elements.push_back(ifcElement(2, win));
    doc.elements.push_back(ifcElement(5, ifcWall({0, 0}, {0, 5000})));
    OpeningGeom meshed = win;
    meshed.hostWall = 5;
    meshed.width = 900;
    meshed.height = 1200;
    meshed.sill = 900;
    doc.elements.push_back(ifcElement(6, meshed));
    OpeningGeom orphan = win;
    orphan.hostWall = 77;
    doc.elements.push_back(ifcElement(7, orphan));
    OpeningGeom door = win;
    door.kind = OpeningKind::door;
    door.hostWall = 5;
    door.offset = 500;
    door.frameWidth = 10;
    door.width = 800;
    doc.elements.push_back(ifcElement(8, door));

    // Element 6: a mesh vertex at model (-100, 2000, 900) lies at the fill's local (0, 100, 0).
    Mesh mesh;
    mesh.positions = {{-100, 2000, 900}, {-100, 2900, 900}, {-100, 2000, 2100}};
    mesh.indices = {0, 1, 2};
    std::vector<MeshGroup> meshes = {MeshGroup(6, "window", "", mesh, {})};
    const std::string text = ifcBuild(doc, meshes);
    EXPECT_TRUE(ifcFileProblems(text).empty());
    EXPECT_EQ(ifcCount(text, "IFCOPENINGELEMENT"), 3u);  // the orphan's host does not exist
    EXPECT_EQ(ifcCount(text, "IFCRELFILLSELEMENT"), 3u);
    EXPECT_NE(text.find("IFCCARTESIANPOINT((2000.,0.,2000.))"), std::string::npos);
    EXPECT_NE(text.find(",1000.,240.);"), std::string::npos);  // the void reaches 20 mm past each face
    EXPECT_NE(ifcLineWith(text, "IFCWINDOW", "'2'").find(",1500.,1000.,.WINDOW.,.SINGLE_PANEL.,$);"),
              std::string::npos);
    EXPECT_NE(text.find("IFCCARTESIANPOINTLIST3D(((0.,100.,0.),"), std::string::npos);
    EXPECT_NE(ifcLineWith(text, "IFCDOOR").find(",'8',1500.,800.,.DOOR.,.SINGLE_SWING_LEFT.,$);"), std::string::npos);
    EXPECT_NE(text.find(",800.,20.);"), std::string::npos);  // panel depth max(20, frame)
    const std::string qto = ifcLineWith(text, "IFCQUANTITYAREA", "'NetSideArea'");
    EXPECT_NE(qto.find(",11.,$);"), std::string::npos) << qto;
    EXPECT_NE(ifcLineWith(text, "IFCQUANTITYAREA", "'GrossSideArea'").find(",12.,$);"), std::string::npos);
}

TEST(IfcElementTest, SlabsColumnsBeamsAndSpaces) {
    ZorvaDocument doc = ifcEmptyDoc();
    SlabGeom sloped;
    sloped.boundary = {{0, 0}, {1000, 0}, {1000, 1000}, {0, 1000}};
    sloped.thickness = 200;
    sloped.slope = 30;
    doc.elements.push_back(ifcElement(1, sloped));
    SlabGeom steep = sloped;
    steep.slope = 88;
    doc.elements.push_back(ifcElement(2, steep));
    SlabGeom flat = sloped;
    flat.slope = 0;
    BIMElement footing = ifcElement(3, flat);
    footing.props["kind"] = "foundation";
    footing.props["host"] = "+10";
    doc.elements.push_back(footing);
    ColumnGeom round;
    round.position = {1000, 2000};
    round.width = 400;
    round.height = 3000;
    round.round = true;
    doc.elements.push_back(ifcElement(4, round));
    BeamGeom beam;
    beam.end = {6000, 0};
    beam.width = 300;
    beam.depth = 500;
    beam.topOffset = 3000;
    doc.elements.push_back(ifcElement(5, beam));
    SpaceGeom space;
    space.boundary = {{0, 0}, {5000, 0}, {5000, 4000}, {0, 4000}};
    space.height = 2500;
    doc.elements.push_back(ifcElement(31, space));
    doc.elements.push_back(ifcElement(10, ifcWall({0, 0}, {1000, 0})));
    const std::string text = ifcBuild(doc);
    EXPECT_TRUE(ifcFileProblems(text).empty());
    EXPECT_NE(text.find("IFCDIRECTION((-0.5,0.,0.866025403784439))"), std::string::npos);
    EXPECT_NE(text.find("IFCDIRECTION((0.866025403784439,0.,0.5))"), std::string::npos);
    EXPECT_NE(text.find("IFCDIRECTION((0.5,0.,0.866025403784439))"), std::string::npos);
    EXPECT_NE(text.find("IFCCARTESIANPOINT((1154.700538,0.))"), std::string::npos);
    EXPECT_NE(text.find("PitchAngle"), std::string::npos);
    EXPECT_EQ(ifcCount(text, "IFCSLAB"), 1u);  // the 88° slab is left out
    EXPECT_NE(ifcLineWith(text, "IFCFOOTING").find(".STRIP_FOOTING."), std::string::npos);
    EXPECT_NE(text.find("IFCCIRCLEPROFILEDEF(.AREA.,$,#"), std::string::npos);
    EXPECT_NE(ifcLineWith(text, "IFCCIRCLEPROFILEDEF").find(",200.);"), std::string::npos);
    EXPECT_NE(text.find("IFCCARTESIANPOINT((0.,0.,2500.))"), std::string::npos);
    EXPECT_NE(text.find("IFCPOSITIVELENGTHMEASURE(6000.)"), std::string::npos);
    EXPECT_NE(ifcLineWith(text, "IFCSPACE").find(",'31',$,$,"), std::string::npos);
    EXPECT_NE(text.find("IFCAREAMEASURE(20.)"), std::string::npos);

    // The same space in metres has the same area.
    ZorvaDocument metres = ifcEmptyDoc();
    metres.units = Units::meters;
    space.boundary = {{0, 0}, {5, 0}, {5, 4}, {0, 4}};
    metres.elements.push_back(ifcElement(31, space));
    EXPECT_NE(ifcBuild(metres).find("IFCAREAMEASURE(20.)"), std::string::npos);
}

// ---- properties ------------------------------------------------------------------

TEST(IfcPropertyTest, CommonSetsOwnPropsAndTypedValues) {
    ZorvaDocument doc = ifcEmptyDoc();
    BIMElement wall = ifcElement(1, ifcWall({0, 0}, {4000, 0}));
    wall.name = "Wall 1";
    wall.props = {{"Pset_WallCommon.FireRating", "90"}, {"Pset_WallCommon.IsExternal", "yes"},
                  {"Acoustic.Rating", " 52 "},          {"note", "x"},
                  {"Qto_WallBaseQuantities.Length", "1"}, {"ifcGuid", "nonsense"},
                  {".dot", "d"}};
    doc.elements.push_back(wall);
    std::vector<MeshGroup> none;
    IFCBuilder b(doc, none);
    b.clock = [] { return kIfcFixedClock; };
    b.build();
    ASSERT_EQ(b.psets.size(), 3u);
    EXPECT_EQ(b.psets[0].name, "Pset_WallCommon");
    const std::vector<IFCBuilder::Pair> common = {{"Reference", "IFCIDENTIFIER('Wall 1')"},
                                                  {"IsExternal", "IFCBOOLEAN(.T.)"},
                                                  {"LoadBearing", "IFCBOOLEAN(.T.)"},
                                                  {"ExtendToStructure", "IFCBOOLEAN(.F.)"},
                                                  {"FireRating", "IFCLABEL('90')"}};
    EXPECT_EQ(b.psets[0].properties, common);
    EXPECT_EQ(b.psets[1].name, "Acoustic");
    EXPECT_EQ(b.psets[1].properties, (std::vector<IFCBuilder::Pair>{{"Rating", "IFCREAL(52.)"}}));
    EXPECT_EQ(b.psets[2].name, "Zorva_Properties");
    EXPECT_EQ(b.psets[2].properties,
              (std::vector<IFCBuilder::Pair>{{".dot", "IFCLABEL('d')"}, {"note", "IFCLABEL('x')"}}));

    EXPECT_EQ(b.typedValue("Slope", "45"), "IFCPLANEANGLEMEASURE(0.785398)");
    EXPECT_EQ(b.typedValue("Width", "1e3"), "IFCREAL(1000.)");
    EXPECT_EQ(b.typedValue("Width", "inf"), "IFCLABEL('inf')");
    EXPECT_EQ(b.typedValue("Any", " No "), "IFCBOOLEAN(.F.)");
    EXPECT_EQ(b.typedValue("Any", "1"), "IFCREAL(1.)");
    BIMElement flags = wall;
    flags.props = {{"isExternal", "no"}, {"IsExternal", "yes"}};
    EXPECT_FALSE(IFCBuilder::isExternal(flags, true));
    flags.props = {{"IsExternal", ".T."}};
    EXPECT_FALSE(IFCBuilder::isExternal(flags, true));
    flags.props = {{"IsExternal", "TRUE"}};
    EXPECT_TRUE(IFCBuilder::isExternal(flags, false));
}

TEST(IfcPropertyTest, MaterialsShareOneEntityAndStyle) {
    ZorvaDocument doc = ifcEmptyDoc();
    BIMElement a = ifcElement(1, ifcWall({0, 0}, {1000, 0}));
    a.material = "Concrete";
    BIMElement b = ifcElement(2, ifcWall({0, 1000}, {1000, 1000}));
    b.material = "concrete";
    BIMElement c = ifcElement(3, ifcWall({0, 2000}, {1000, 2000}));
    c.material = "Unobtainium";
    doc.elements.push_back(a);
    doc.elements.push_back(b);
    doc.elements.push_back(c);
    IFCExportOptions noQuantities;
    noQuantities.quantities = false;
    const std::string text = ifcBuild(doc, {}, noQuantities);
    EXPECT_EQ(ifcCount(text, "IFCMATERIAL"), 2u);
    EXPECT_EQ(ifcCount(text, "IFCRELASSOCIATESMATERIAL"), 3u);
    EXPECT_EQ(ifcCount(text, "IFCSURFACESTYLE"), 1u);
    EXPECT_EQ(ifcCount(text, "IFCSTYLEDITEM"), 2u);
    EXPECT_EQ(ifcCount(text, "IFCELEMENTQUANTITY"), 0u);
}

// ---- georeference ------------------------------------------------------------------

TEST(IfcGeoreferenceTest, UtmZoneAndNamedSystems) {
    ZorvaDocument doc = ifcEmptyDoc();
    doc.info.latitude = 45;
    doc.info.longitude = 9;
    std::string text = ifcBuild(doc);
    EXPECT_NE(ifcLineWith(text, "IFCPROJECTEDCRS")
                  .find("('EPSG:32632','WGS 84 / UTM zone 32N','WGS84',$,'UTM zone 32N','32N',#"),
              std::string::npos);
    EXPECT_NE(ifcLineWith(text, "IFCMAPCONVERSION").find(",500000.,"), std::string::npos);
    EXPECT_NE(ifcLineWith(text, "IFCMAPCONVERSION").find(",0.,1.,0.,1.);"), std::string::npos);
    doc.setVariable("GEOCRS", "EPSG:3857");
    EXPECT_NE(ifcLineWith(ifcBuild(doc), "IFCPROJECTEDCRS").find("'EPSG:3857'"), std::string::npos);
    doc.setVariable("GEOCRS", "wgs84");
    EXPECT_EQ(ifcCount(ifcBuild(doc), "IFCMAPCONVERSION"), 0u);
    doc.info.latitude = 85;
    doc.setVariable("GEOCRS", "EPSG:32632");
    EXPECT_EQ(ifcCount(ifcBuild(doc), "IFCMAPCONVERSION"), 0u);
    doc.info.latitude = NAN;
    text = ifcBuild(doc);
    EXPECT_NE(ifcLineWith(text, "IFCSITE").find(",.ELEMENT.,$,(9,0,0,0),"), std::string::npos);
    EXPECT_TRUE(ifcFileProblems(text).empty());

    EXPECT_EQ(GeoCRS::parse(" epsg:4326 "), GeoCRS::wgs84());
    EXPECT_EQ(GeoCRS::parse("epsg:4326\n"), std::nullopt);
    EXPECT_EQ(GeoCRS::parse("UTM 33S"), GeoCRS::utm(33, false));
    EXPECT_EQ(GeoCRS::parse("UTM 33 S"), GeoCRS::utm(33, true));
    EXPECT_EQ(GeoCRS::parse("EPSG:25832"), GeoCRS::utm(32, true));
    EXPECT_EQ(GeoCRS::parse("UTM ZONE 33"), std::nullopt);
    const GeoCRS south = GeoCRS::utmZone(18.4, -33.9);
    EXPECT_EQ(south.description(), "EPSG:32734");
    const auto [x, y] = south.fromLonLat(18.4, -33.9);
    const auto [lon, lat] = south.toLonLat(x, y);
    EXPECT_NEAR(lon, 18.4, 1e-8);
    EXPECT_NEAR(lat, -33.9, 1e-8);
    EXPECT_GT(y, 6000000);
}

// ---- meshes and the class map --------------------------------------------------------

TEST(IfcMeshTest, VerticesMergeOnTheHundredthMillimetreGrid) {
    ZorvaDocument doc = ifcEmptyDoc();
    ComponentGeom comp;
    comp.category = "Furniture";
    doc.elements.push_back(ifcElement(1, comp));
    Mesh mesh;
    // 1.000 and 1.004 share a grid point; 1.004 and 1.006 do not.
    mesh.positions = {{0, 0, 0}, {1.000, 0, 0}, {0, 1, 0}, {1.004, 0, 0}, {0, 2, 0}, {1.006, 0, 0},
                      {NAN, 0, 0}, {1e300, 0, 0}, {0, 0, 0}};
    mesh.indices = {0, 1, 2, 0, 3, 4, 0, 5, 2, 0, 6, 2, 0, 7, 2, 0, 8, 2, 0, 1, 99, 0};
    const std::vector<MeshGroup> meshes = {MeshGroup(1, "component", "", mesh, {})};
    IFCExportOptions brep;
    brep.schema = IFCExportOptions::Schema::ifc2x3;
    const std::string brepText = ifcBuild(doc, meshes, brep);
    EXPECT_TRUE(ifcFileProblems(brepText).empty());
    EXPECT_EQ(ifcCount(brepText, "IFCFACE"), 3u);  // NaN, 1e300 and collapsed triangles dropped
    EXPECT_NE(brepText.find("IFCCARTESIANPOINT((1.006,0.,0.))"), std::string::npos);
    EXPECT_EQ(brepText.find("IFCCARTESIANPOINT((1.004,0.,0.))"), std::string::npos);
    const std::string faceSet = ifcBuild(doc, meshes);
    EXPECT_NE(faceSet.find("IFCTRIANGULATEDFACESET(#"), std::string::npos);
    EXPECT_NE(faceSet.find(",$,$,((1,2,3),(1,2,4),(1,5,3)),$)"), std::string::npos);
    EXPECT_NE(ifcLineWith(faceSet, "IFCFURNISHINGELEMENT").find(",'Furniture',#"), std::string::npos);
    EXPECT_NE(faceSet.find("'Tessellation'"), std::string::npos);
}

TEST(IfcMeshTest, ClassMapParsesResolvesAndWritesTheMappedClass) {
    const auto washBasin = IFCClassMapping{"IfcSanitaryTerminal", std::string("WASHHANDBASIN")};
    for (std::string text : {"IfcSanitaryTerminal.WASHHANDBASIN", "sanitaryterminal/washhandbasin",
                             "IFCSANITARYTERMINAL:WashHandBasin"})
        EXPECT_EQ(IFCClassMap::parse(text), washBasin) << text;
    EXPECT_EQ(IFCClassMap::parse("IfcFurniture.NOTDEFINED"), (IFCClassMapping{"IfcFurniture", std::nullopt}));
    EXPECT_EQ(IFCClassMap::parse("IfcFurniture."), (IFCClassMapping{"IfcFurniture", std::nullopt}));
    for (std::string text : {"IfcWall.STANDARD", "...", "", " Ifc Furniture"})
        EXPECT_EQ(IFCClassMap::parse(text), std::nullopt) << text;
    const auto kiosk = IFCClassMap::literal({"IfcFurniture", std::string("KIOSK")});
    EXPECT_EQ(kiosk.pdt, ".USERDEFINED.");
    EXPECT_EQ(kiosk.objectType, "KIOSK");
    EXPECT_EQ(IFCClassMap::literal({"IfcFurniture", std::string("CHAIR")}).pdt, ".CHAIR.");
    EXPECT_EQ(IFCClassMap::literal({"IfcChimney", std::string("X")}).pdt, ".USERDEFINED.");

    ZorvaDocument doc = ifcEmptyDoc();
    ComponentGeom light;
    light.category = "Lighting";
    light.size = {100, 100, 100};
    doc.elements.push_back(ifcElement(1, light));
    ComponentGeom tree = light;
    tree.category = "Garden tree";
    doc.elements.push_back(ifcElement(2, tree));
    RoofGeom roof;
    roof.boundary = {{0, 0}, {10, 0}, {10, 10}};
    roof.thickness = 100;
    doc.elements.push_back(ifcElement(3, roof));
    BIMElement plate = ifcElement(4, light);
    plate.props = {{"ifcClass", "IfcPlate.SHEET"}, {"IfcExportAs", "nonsense"}};
    doc.elements.push_back(plate);
    doc.setVariable("ifcmap:roof", "IfcCovering.ROOFING");
    EXPECT_EQ(IFCClassMap::table(doc).at("ROOF"), (IFCClassMapping{"IfcCovering", std::string("ROOFING")}));
    const std::string text = ifcBuild(doc);
    EXPECT_TRUE(ifcFileProblems(text).empty());
    EXPECT_NE(ifcLineWith(text, "IFCLIGHTFIXTURE").find(",'Lighting',#"), std::string::npos);
    EXPECT_NE(ifcLineWith(text, "IFCGEOGRAPHICELEMENT").find(".NOTDEFINED."), std::string::npos);
    EXPECT_NE(ifcLineWith(text, "IFCCOVERING").find("'Roof 3',$,$,#"), std::string::npos);
    EXPECT_NE(ifcLineWith(text, "IFCCOVERING").find(".ROOFING."), std::string::npos);
    EXPECT_NE(ifcLineWith(text, "IFCPLATE").find(".SHEET."), std::string::npos);
    EXPECT_NE(text.find("'Pset_LightFixtureTypeCommon'"), std::string::npos);
}

// ---- the IFC2X3 rewrite -----------------------------------------------------------

TEST(IfcSchemaConvertTest, LinesAreCutRenamedAndStyled) {
    const std::vector<std::string> in = {
        "#1=IFCWALL('g',#5,'n',$,$,#6,#7,'1',.STANDARD.);",
        "#2=IFCSHADINGDEVICE('g',#5,'n',$,$,#6,#7,'1',.SHUTTER.);",
        "#3=IFCMAPCONVERSION(#1,#2,0.,0.,0.,1.,0.,1.);",
        "#4=IFCSTYLEDITEM(#1,(#51),$);",
        "#5=IFCSTYLEDITEM(#2,(#51),$);",
        "#6=IFCSTYLEDITEM(#2,(#52),$);",
        "#7=IFCQUANTITYLENGTH('Length',$,$,5.,$);",
        "#8=IFCELEMENTQUANTITY('g',#5,'Qto_WallBaseQuantities',$,'BaseQuantities',(#7));",
        "#9=IFCPROPERTYSINGLEVALUE('a,b',$,IFCLABEL('x(y)'),$);",
        "not a line",
    };
    const std::vector<std::string> out = IFCSchemaConvert::toIFC2X3(in, 100);
    const std::vector<std::string> expected = {
        "#1=IFCWALL('g',#5,'n',$,$,#6,#7,'1');",
        "#2=IFCBUILDINGELEMENTPROXY('g',#5,'n',$,$,#6,#7,'1',$);",
        "#100=IFCPRESENTATIONSTYLEASSIGNMENT((#51));",
        "#4=IFCSTYLEDITEM(#1,(#100),$);",
        "#5=IFCSTYLEDITEM(#2,(#100),$);",
        "#101=IFCPRESENTATIONSTYLEASSIGNMENT((#52));",
        "#6=IFCSTYLEDITEM(#2,(#101),$);",
        "#7=IFCQUANTITYLENGTH('Length',$,$,5.);",
        "#8=IFCELEMENTQUANTITY('g',#5,'BaseQuantities',$,'BaseQuantities',(#7));",
        "#9=IFCPROPERTYSINGLEVALUE('a,b',$,IFCLABEL('x(y)'),$);",
        "not a line",
    };
    EXPECT_EQ(out, expected);
    EXPECT_EQ(IFCSchemaConvert::splitArgs(""), std::vector<std::string>{""});
}

// ---- whole files -----------------------------------------------------------------

TEST(IfcFileTest, GeneratedBuildingPassesTheSyntaxCheckInEverySchema) {
    const auto model = testing::ifcSampleBuilding(3, 14);  // 312 elements
    ASSERT_GT(model.doc.elements.size(), 300u);
    for (auto schema : {IFCExportOptions::Schema::ifc2x3, IFCExportOptions::Schema::ifc4,
                        IFCExportOptions::Schema::ifc4x3}) {
        for (auto view : {IFCExportOptions::ModelView::referenceView, IFCExportOptions::ModelView::designTransferView}) {
            if (schema == IFCExportOptions::Schema::ifc2x3 && view != IFCExportOptions::ModelView::referenceView)
                continue;  // IFC2X3 writes B-reps whatever the view
            IFCExportOptions options(schema, view, true);
            const std::string text = ifcBuild(model.doc, model.meshes, options);
            const auto problems = ifcFileProblems(text);
            EXPECT_TRUE(problems.empty()) << IFCExportOptions::rawValue(schema) << ": " << problems.size()
                                          << " problems, first " << problems.front();
            EXPECT_EQ(ifcCount(text, "IFCWALL"), 42u);
            EXPECT_EQ(ifcCount(text, "IFCWINDOW"), 42u);
        }
    }
}

// IfcPlusPlus reads IFC2X3 and IFC4 (its release knows no IFC4X3): every
// DATA line must come back as an instance, with no error reported.
TEST(IfcFileTest, AnIndependentReaderReadsEveryInstance) {
#ifndef ZORVA_IFCPP_READ
    GTEST_SKIP() << "IfcPlusPlus (libifcplusplus-dev) is not installed";
#else
    const auto model = testing::ifcSampleBuilding(2, 4);
    for (auto schema : {IFCExportOptions::Schema::ifc2x3, IFCExportOptions::Schema::ifc4}) {
        const std::string text = ifcBuild(model.doc, model.meshes, IFCExportOptions(schema, {}, true));
        const auto file = std::filesystem::temp_directory_path() /
                          ("zorva-ifcpp-" + std::string(IFCExportOptions::rawValue(schema)) + ".ifc");
        std::ofstream(file, std::ios::binary) << text;
        ChildProcess::Options run;
        run.executable = ZORVA_IFCPP_READ;
        run.arguments = {file.string()};
        run.environment["ASAN_OPTIONS"] = "detect_leaks=0";
        const ChildProcess::Result result = ChildProcess::run(run);
        std::filesystem::remove(file);
        const std::size_t dataLines = ifcLines(text).size() - 9;
        EXPECT_TRUE(result.succeeded()) << result.err;
        EXPECT_EQ(result.out, "entities " + std::to_string(dataLines) + " errors 0\n")
            << IFCExportOptions::rawValue(schema);
    }
#endif
}

TEST(IfcFileTest, TheDocumentWriterWritesIfcFiles) {
    auto model = testing::ifcSampleBuilding(1, 2);
    model.doc.setVariable("IFCSCHEMA", "IFC2X3");
    IFCExporter::install();
    const auto file = std::filesystem::temp_directory_path() / "zorva-ifc-writer-test.ifc";
    DocumentIO::write(model.doc, file, "ifc");
    std::ifstream in(file, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), {});
    std::filesystem::remove(file);
    EXPECT_NE(text.find("FILE_SCHEMA(('IFC2X3'));"), std::string::npos);
    EXPECT_TRUE(ifcFileProblems(text).empty());
}

}  // namespace
}  // namespace zorva
