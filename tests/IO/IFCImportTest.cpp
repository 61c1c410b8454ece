#include "engine/IO/IFCImporter.h"
#include "engine/IO/ImportDispatch.h"
#include "engine/IO/IFCReader.h"
#include "engine/IO/STEPParser.h"

#include "IfcTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace zorva {
namespace {

// A whole STEP file around DATA lines.
std::string stepFile(const std::string& data, const std::string& schema = "IFC4") {
    return "ISO-10303-21;\nHEADER;\nFILE_DESCRIPTION(('ViewDefinition [x]'),'2;1');\n"
           "FILE_NAME('a.ifc','2026-01-01T00:00:00',('a'),('b'),'c','d','');\nFILE_SCHEMA(('" +
           schema + "'));\nENDSEC;\nDATA;\n" + data + "ENDSEC;\nEND-ISO-10303-21;\n";
}

std::string stepErrorOf(const std::string& text) {
    try {
        STEPParser::parse(text);
    } catch (const STEPError& error) {
        return error.what();
    }
    return "";
}

// ---- the STEP parser --------------------------------------------------------------

TEST(STEPParserTest, ReadsEveryValueKind) {
    const STEPFile file = STEPParser::parse(stepFile(
        "/* a comment */ #1=IFCX(#2,-12,1.,1.E-5,-2.5E3,'it''s \\X2\\00E9\\X0\\ \\X4\\0001F600\\X0\\ \\S\\i \\\\',"
        ".T.,IFCLABEL('x'),$,*,((1,2),()),.UNKNOWN.);\n"
        "#2=(IFCA(1)IFCB('b'));\n#7=IFCX();\n#3=IFCX();\n"));
    EXPECT_EQ(file.schema, "IFC4");
    const StepEntity* x = file.find(1);
    ASSERT_NE(x, nullptr);
    ASSERT_EQ(x->args.size(), 12u);
    EXPECT_EQ(x->arg(0).ref(), 2);
    EXPECT_EQ(x->arg(1).asDouble(), -12.0);
    EXPECT_EQ(x->arg(1).displayText(), "-12");
    EXPECT_EQ(x->arg(2).asDouble(), 1.0);
    EXPECT_DOUBLE_EQ(*x->arg(3).asDouble(), 1e-5);
    EXPECT_EQ(x->arg(4).asDouble(), -2500.0);
    EXPECT_EQ(x->arg(4).displayText(), "-2500");
    EXPECT_EQ(x->arg(5).asString(), "it's \xC3\xA9 \xF0\x9F\x98\x80 \xC3\xA9 \\");
    EXPECT_EQ(x->arg(6).kind, StepValue::Kind::enumeration);
    EXPECT_EQ(x->arg(6).asString(), std::nullopt);
    EXPECT_EQ(x->arg(6).displayText(), "true");
    EXPECT_EQ(x->arg(7).asString(), "x");
    EXPECT_EQ(x->arg(7).text, "IFCLABEL");
    EXPECT_EQ(x->arg(8).kind, StepValue::Kind::null);
    EXPECT_EQ(x->arg(9).kind, StepValue::Kind::derived);
    EXPECT_EQ(x->arg(10).items.size(), 2u);
    EXPECT_EQ(x->arg(11).displayText(), "UNKNOWN");
    EXPECT_EQ(x->arg(40).kind, StepValue::Kind::null);  // past the end reads as $

    const StepEntity* complex = file.find(2);
    ASSERT_NE(complex, nullptr);
    EXPECT_EQ(complex->type, "IFCA");
    EXPECT_EQ(complex->parts.size(), 2u);
    EXPECT_EQ(complex->parts.at("IFCB")[0].asString(), "b");

    const auto all = file.all("IFCX");
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0]->id, 1);
    EXPECT_EQ(all[1]->id, 3);
    EXPECT_EQ(all[2]->id, 7);
    EXPECT_TRUE(file.all("IFCY").empty());
    EXPECT_EQ(file.find(99), nullptr);
}

TEST(STEPParserTest, ExporterTextsAndRealsComeBack) {
    const std::vector<std::string> texts{"plain", "it's", "back\\slash", "Gr\xC3\xBC\xC3\x9F" "e", "\xF0\x9F\x8F\xA0 house", ""};
    const std::vector<double> reals{0, -1.5, 0.125, 123456789.25, 3.0e12};
    std::string data;
    for (std::size_t i = 0; i < texts.size(); ++i)
        data += "#" + std::to_string(i + 1) + "=IFCT(" + IFCExporter::str(texts[i]) + "," +
                IFCExporter::real(reals[i % reals.size()]) + ");\n";
    const STEPFile file = STEPParser::parse(stepFile(data));
    for (std::size_t i = 0; i < texts.size(); ++i) {
        const StepEntity* entity = file.find(static_cast<std::int64_t>(i + 1));
        ASSERT_NE(entity, nullptr);
        EXPECT_EQ(entity->arg(0).asString(), texts[i]);
        EXPECT_DOUBLE_EQ(*entity->arg(1).asDouble(), reals[i % reals.size()]);
    }
}

TEST(STEPParserTest, MalformedTextsFailWithALineNumber) {
    std::string deep = "#1=IFCX(";
    for (int i = 0; i < 200; ++i) deep += "(";
    const std::vector<std::pair<std::string, std::string>> cases{
        {stepFile("#1=IFCX('open);\n"), "unterminated string"},
        {stepFile("#1=IFCX(1,2;\n"), "expected ',' or ')'"},
        {stepFile("#1=IFCX(1);\n#1=IFCX(2);\n"), "instance #1 defined twice"},
        {stepFile("#99999999999999999999=IFCX(1);\n"), "bad integer"},
        {stepFile("#1=IFCX(.T);\n"), "bad enumeration"},
        {stepFile(deep + ");\n"), "nested deeper"},
        {stepFile("#1=IFCX(@);\n"), "unexpected '@'"},
        {"ISO-10303-21;\nHEADER;\nENDSEC;\nDATA;\n#1=IFCX(1", "unexpected end of file"},
        {"ISO-10303-21;\nHEADER;\nENDSEC;\n", "missing END-ISO-10303-21"},
        {"ISO-10303-21;\nHEADER;\nENDSEC;\nEND-ISO-10303-21;\n", "no DATA section"},
        {stepFile("/* never closed"), "unterminated comment"},
    };
    for (const auto& [text, detail] : cases) {
        const std::string message = stepErrorOf(text);
        EXPECT_TRUE(message.starts_with("STEP syntax error: ")) << detail << ": " << message;
        EXPECT_NE(message.find(detail), std::string::npos) << message;
        EXPECT_NE(message.find(" at line "), std::string::npos) << message;
    }
    EXPECT_EQ(stepErrorOf("#1=IFCX();"), "The file is not an ISO 10303-21 (STEP/IFC) file.");
    EXPECT_EQ(stepErrorOf(""), "The file is not an ISO 10303-21 (STEP/IFC) file.");
}

// ---- entry and summary -------------------------------------------------------------

const std::string kProject = "#1=IFCPROJECT('0YvctVUKr0kugbFTf53O9L',$,'Tower','Nr 7',$,$,$,$,$);\n";

TEST(IFCImportTest, AcceptsIFCSchemasOrAProject) {
    EXPECT_EQ(IFCImporter::importFile(stepFile("#5=IFCX();\n", "ifc4")).schema, "ifc4");
    EXPECT_EQ(IFCImporter::importFile(stepFile(kProject, "CONFIG_CONTROL_DESIGN")).summary(),
              "IFC (CONFIG_CONTROL_DESIGN): nothing imported");
    EXPECT_EQ(IFCImporter::importFile(stepFile(kProject, "")).summary(), "IFC (unknown schema): nothing imported");
    EXPECT_EQ(IFCImporter::importFile(stepFile(kProject, "IFC2X3")).summary(), "IFC (IFC2X3): nothing imported");
    for (const std::string schema : {"", "AP214"}) {
        try {
            IFCImporter::importFile(stepFile("#1=IFCWALL();\n", schema));
            ADD_FAILURE() << schema;
        } catch (const STEPError& error) {
            EXPECT_EQ(error.kind(), STEPError::Case::notSTEP);
            EXPECT_STREQ(error.what(), "The file is not an ISO 10303-21 (STEP/IFC) file.");
        }
    }
    EXPECT_THROW(IFCImporter::importFile(stepFile("#1=IFCPROJECT(")), STEPError);
}

TEST(IFCImportTest, SummaryCountsInCodePointOrder) {
    IFCImportResult result;
    result.schema = "IFC4";
    result.stats = {{"wall", 12}, {"door", 2}, {"slab", 1}};
    EXPECT_EQ(result.summary(), "IFC (IFC4): 2 door, 1 slab, 12 wall");
    result.stats = {{"opening", 1}, {"mesh", 3}, {"door", 1}, {"curtainWall", 2}};
    EXPECT_EQ(result.summary(), "IFC (IFC4): 2 curtainWall, 1 door, 3 mesh, 1 opening");
}

TEST(IFCImportTest, ProjectSiteAndMapConversion) {
    const std::string data =
        "#9=IFCPROJECT('x',$,'Later','Later',$,$,$,$,$);\n" + kProject +
        "#2=IFCSITE('g',$,$,$,$,$,$,$,$,(52,31,0),(-33,-52,-4,-500000),$,$,$);\n";
    const ZorvaDocument doc = IFCImporter::read(stepFile(data));
    EXPECT_EQ(doc.info.name, "Tower");
    EXPECT_EQ(doc.info.number, "Nr 7");
    EXPECT_NEAR(doc.info.latitude, 52.516666666666666, 1e-12);
    EXPECT_NEAR(doc.info.longitude, -(33 + 52 / 60.0 + 4 / 3600.0 + 0.5 / 3600.0), 1e-12);
    EXPECT_EQ(doc.units, Units::millimeters);
    EXPECT_EQ(doc.elements.size(), 0u);
    EXPECT_EQ(doc.entities.size(), 0u);

    const ZorvaDocument blank = IFCImporter::read(stepFile(
        "#1=IFCPROJECT('x',$,'','',$,$,$,$,$);\n#2=IFCSITE('g',$,$,$,$,$,$,$,$,(52,31),$,$,$,$);\n"));
    EXPECT_EQ(blank.info.name, ZorvaDocument().info.name);
    EXPECT_EQ(blank.info.number, "");
    EXPECT_EQ(blank.info.latitude, ZorvaDocument().info.latitude);

    // UTM 33N in millimetres, turned a quarter: a north angle of -90.
    const ZorvaDocument mapped = IFCImporter::read(stepFile(
        kProject +
        "#3=IFCSIUNIT(*,.LENGTHUNIT.,.MILLI.,.METRE.);\n#4=IFCPROJECTEDCRS('EPSG:32633',$,$,$,$,$,#3);\n"
        "#5=IFCMAPCONVERSION(#8,#4,500000000.,5000000000.,12000.,0.,1.,$);\n"));
    EXPECT_NEAR(mapped.info.longitude, 15, 1e-6);
    EXPECT_NEAR(mapped.info.latitude, 45.15, 0.1);
    EXPECT_DOUBLE_EQ(mapped.info.elevation, 12);
    EXPECT_DOUBLE_EQ(mapped.info.northAngle, -90);
    EXPECT_EQ(mapped.variable("GEOCRS"), "EPSG:32633");

    for (const std::string conversion : {"#4=IFCPROJECTEDCRS('LOCAL',$,$,$,$,$,$);\n#5=IFCMAPCONVERSION(#8,#4,1.,2.,3.,0.,1.,$);\n",
                                         "#4=IFCPROJECTEDCRS('EPSG:32633',$,$,$,$,$,$);\n#5=IFCMAPCONVERSION(#8,#4,$,2.,3.,0.,1.,$);\n"}) {
        const ZorvaDocument untouched = IFCImporter::read(stepFile(kProject + conversion));
        EXPECT_EQ(untouched.info.northAngle, 0);
        EXPECT_EQ(untouched.info.elevation, 0);
        EXPECT_FALSE(untouched.variable("GEOCRS"));
    }
}

TEST(IFCImportTest, FillsTheImportRow) {
    IFCImporter::install();
    const auto file = std::filesystem::temp_directory_path() / ("zorva-ifc-import-" + std::to_string(::getpid()) + ".ifc");
    std::ofstream(file, std::ios::binary) << stepFile(kProject, "IFC2X3");
    const auto result = FileImport::load(file, std::nullopt, ZorvaDocument());
    std::filesystem::remove(file);
    EXPECT_EQ(result.summary, "IFC (IFC2X3): nothing imported");
    EXPECT_EQ(result.document.info.name, "Tower");
}

// ---- units and frames ----------------------------------------------------------------

struct IFCReaderFixture {
    STEPFile file;
    IFCReader reader;
    explicit IFCReaderFixture(const std::string& data)
        : file(STEPParser::parse(stepFile(data))), reader(file, IFCImportOptions{}) {
        reader.readUnits();
    }
    static StepValue ref(std::int64_t id) {
        StepValue v;
        v.kind = StepValue::Kind::ref;
        v.number = id;
        return v;
    }
};

std::string withUnits(const std::string& units, const std::string& list) {
    return "#1=IFCPROJECT('x',$,$,$,$,$,$,$,#2);\n#2=IFCUNITASSIGNMENT((" + list + "));\n" + units;
}

TEST(IFCImportTest, UnitsGiveTheDrawingFactors) {
    const std::string metre = "#10=IFCSIUNIT(*,.LENGTHUNIT.,$,.METRE.);\n";
    const std::string radian = "#11=IFCSIUNIT(*,.PLANEANGLEUNIT.,$,.RADIAN.);\n";
    const std::string sqm = "#12=IFCSIUNIT(*,.AREAUNIT.,$,.SQUARE_METRE.);\n";
    struct Case {
        std::string data;
        double scale;
        double angle;
    };
    const std::vector<Case> cases{
        {"", 1000, 1},
        {withUnits("#3=IFCSIUNIT(*,.LENGTHUNIT.,.MILLI.,.METRE.);\n", "#3"), 1, 1},
        {withUnits("#3=IFCSIUNIT(*,.LENGTHUNIT.,.CENTI.,.METRE.);\n", "#3"), 10, 1},
        {withUnits("#3=IFCSIUNIT(*,.LENGTHUNIT.,.YOCTO.,.METRE.);\n", "#3"), 1000, 1},
        {withUnits("#3=IFCSIUNIT(*,.LENGTHUNIT.,.MILLI.,.METRE.);\n#4=IFCSIUNIT(*,.LENGTHUNIT.,.CENTI.,.METRE.);\n", "#3,#4,#77"), 10, 1},
        {withUnits(metre + "#3=IFCMEASUREWITHUNIT(IFCLENGTHMEASURE(0.3048),#10);\n"
                   "#4=IFCCONVERSIONBASEDUNIT(#5,.LENGTHUNIT.,'FOOT',#3);\n", "#4"), 304.8, 1},
        {withUnits("#4=IFCCONVERSIONBASEDUNIT(#5,.LENGTHUNIT.,'US SURVEY FOOT',$);\n", "#4"), 304.8, 1},
        {withUnits("#4=IFCCONVERSIONBASEDUNIT(#5,.LENGTHUNIT.,'inch',#99);\n", "#4"), 25.4, 1},
        {withUnits(radian + "#3=IFCMEASUREWITHUNIT(IFCPLANEANGLEMEASURE(0.017453293),#11);\n"
                   "#4=IFCCONVERSIONBASEDUNIT(#5,.PLANEANGLEUNIT.,'DEGREE',#3);\n", "#4"), 1000, 0.017453293},
        {withUnits("#4=IFCCONVERSIONBASEDUNIT(#5,.PLANEANGLEUNIT.,'DEGREE',$);\n", "#4"), 1000, 0.017453292519943295},
    };
    for (const auto& c : cases) {
        IFCReaderFixture fixture(c.data);
        EXPECT_DOUBLE_EQ(fixture.reader.scale, c.scale) << c.data;
        EXPECT_DOUBLE_EQ(fixture.reader.angleScale, c.angle) << c.data;
    }
    IFCReaderFixture area(withUnits(sqm + "#4=IFCCONVERSIONBASEDUNIT(#5,.AREAUNIT.,'square foot',$);\n"
                                          "#6=IFCSIUNIT(*,.VOLUMEUNIT.,.CENTI.,.CUBIC_METRE.);\n", "#12,#4,#6"));
    EXPECT_DOUBLE_EQ(*area.reader.areaToM2, 0.09290304);
    EXPECT_NEAR(*area.reader.volumeToM3, 1e-6, 1e-20);
    IFCReaderFixture noArea("");
    EXPECT_FALSE(noArea.reader.areaToM2);
}

TEST(IFCImportTest, AxisPlacementsAndChains) {
    IFCReaderFixture fixture(withUnits("#3=IFCSIUNIT(*,.LENGTHUNIT.,.MILLI.,.METRE.);\n", "#3") +
                             "#20=IFCCARTESIANPOINT((1.,2.));\n#21=IFCCARTESIANPOINT((5.));\n"
                             "#22=IFCDIRECTION((1.,0.,0.));\n#23=IFCDIRECTION((0.,0.,0.));\n"
                             "#24=IFCDIRECTION((0.,0.,2.));\n"
                             "#30=IFCAXIS2PLACEMENT3D(#20,#22,$);\n#31=IFCAXIS2PLACEMENT3D($,#23,$);\n"
                             "#32=IFCAXIS2PLACEMENT3D($,$,#24);\n"
                             "#40=IFCLOCALPLACEMENT(#41,#30);\n#41=IFCLOCALPLACEMENT(#40,#30);\n"
                             "#42=IFCGRIDPLACEMENT($,$);\n#43=IFCLOCALPLACEMENT($,#30);\n#44=IFCLOCALPLACEMENT(#43,#30);\n");
    IFCReader& r = fixture.reader;
    using F = IFCReaderFixture;
    EXPECT_EQ(r.point3(F::ref(20)), (Vec3{1, 2, 0}));
    EXPECT_FALSE(r.point3(F::ref(21)));
    EXPECT_FALSE(r.dir3(F::ref(23)));

    const Frame3 sideways = r.axisFrame(F::ref(30));
    EXPECT_EQ(sideways.x, (Vec3{0, 1, 0}));
    EXPECT_EQ(sideways.y, (Vec3{0, 0, 1}));
    EXPECT_EQ(sideways.z, (Vec3{1, 0, 0}));
    EXPECT_EQ(r.axisFrame(F::ref(31)), Frame3::identity);  // a zero Axis reads as none
    EXPECT_EQ(r.axisFrame(F::ref(32)), Frame3::identity);  // RefDirection along Axis falls back to x
    EXPECT_EQ(r.axisFrame(F::ref(99)), Frame3::identity);

    // A cycle ends; a grid placement is the world frame; a chain composes.
    const Frame3 cyclic = r.placement(F::ref(40));
    EXPECT_TRUE(cyclic.o.isFinite());
    EXPECT_EQ(r.placement(F::ref(42)), Frame3::identity);
    const Frame3 twice = r.placement(F::ref(44));
    EXPECT_EQ(twice.o, (Vec3{1, 3, 2}));
    EXPECT_EQ(twice.apply({1, 0, 0}), twice.o + twice.x);
}

// ---- round trip ----------------------------------------------------------------------

TEST(IFCImportTest, ReadsAnExportedBuilding) {
    const auto model = testing::ifcSampleBuilding(2, 3);
    const std::string text = IFCExporter::exportIFC(model.doc, model.meshes);
    const STEPFile file = STEPParser::parse(text);
    EXPECT_EQ(file.schema, "IFC4");
    EXPECT_EQ(file.all("IFCWALL").size() + file.all("IFCWALLSTANDARDCASE").size(), 6u);
    EXPECT_EQ(file.all("IFCBUILDINGSTOREY").size(), 2u);
    for (const auto* wall : file.all("IFCWALL")) EXPECT_TRUE(IFCExporter::isValidGuid(*wall->arg(0).asString()));

    const IFCImportResult result = IFCImporter::importFile(text);
    EXPECT_EQ(result.schema, "IFC4");
    EXPECT_EQ(result.doc.info.name, "Sample");
    EXPECT_NEAR(result.doc.info.latitude, 45, 1e-6);
    EXPECT_NEAR(result.doc.info.longitude, 9, 1e-6);
    EXPECT_TRUE(result.summary().starts_with("IFC (IFC4): "));
}

}  // namespace
}  // namespace zorva
