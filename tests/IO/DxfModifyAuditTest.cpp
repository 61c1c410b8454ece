// Drawings made by the transform, array, property and edit commands, exported
// to DXF in every release and checked by ezdxf's audit and our own reader.

#include "Commands/ModifyTesting.h"
#include "engine/Drafting/DraftClipboard.h"
#include "engine/IO/DxfReader.h"
#include "engine/IO/DxfWriter.h"
#include "engine/Math/Format.h"
#include "engine/Model/Layers.h"
#include "tests/IO/ArchiveTestSupport.h"

#include <unistd.h>

namespace zorva::testing {
namespace {

class DxfModifyAudit : public ModifyFixture {
protected:
    void SetUp() override {
        if (std::system("/usr/bin/python3 -c 'import ezdxf' >/dev/null 2>&1") != 0)
            GTEST_SKIP() << "python3-ezdxf is not installed";
        ModifyFixture::SetUp();
        dir_ = std::filesystem::temp_directory_path() / ("zorva-dxfmod-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override {
        if (!dir_.empty()) std::filesystem::remove_all(dir_);
        ModifyFixture::TearDown();
    }
    // The last line the command logged.
    std::string last(const std::string& line) {
        const Lines out = run(line);
        return out.empty() ? "" : out.back();
    }

    std::filesystem::path dir_;
};

// Each command works in a band of its own (y = 1000 · band), so the picks of
// one never reach the objects of another.
TEST_F(DxfModifyAudit, EditedDrawingPassesTheAuditInEveryRelease) {
    ed->editDoc([](ZorvaDocument& d) { d.linetypes.mut().push_back(Linetype{.name = "Dashed"}); });
    auto y = [](int band) { return 1000.0 * band; };
    auto at = [&](double x, int band) { return fmt(x, 4) + "," + fmt(y(band), 4); };

    // Transforms.
    const auto rotated = line({0, y(0)}, {100, y(0)});
    run("ROTATE " + ids({rotated}) + " ; " + at(0, 0) + " 30");
    const auto scaled = add(CircleGeom{{300, y(0)}, 20});
    run("SCALE " + ids({scaled}) + " ; " + at(300, 0) + " 2");
    const auto mirrored = add(ArcGeom{{500, y(0)}, 30, 0, 2});
    run("MIRROR " + ids({mirrored}) + " ; " + at(600, 0) + " " + at(600, 1) + " ;");
    const auto moved = line({800, y(0)}, {900, y(0)});
    run("MOVEROTATE " + ids({moved}) + " ; " + at(800, 0) + " " + at(850, 0) + " 45");
    const auto twice = line({1000, y(0)}, {1050, y(0)});
    run("ROTATE2 " + ids({twice}) + " ; " + at(1000, 0) + " 90 " + at(1010, 0) + " 90");
    const auto aligned = line({1200, y(0)}, {1300, y(0)});
    run("ALIGN " + ids({aligned}) + " ; " + at(1200, 0) + " " + at(1200, 0) + " " + at(1300, 0) + " " + at(1200, 0) + " ;");
    const auto stretched = add(PolylineGeom::fromPoints({{1400, y(0)}, {1500, y(0)}, {1500, y(0) + 50}}, false));
    run("STRETCH " + at(1490, 0) + " 1510," + fmt(y(0) + 60, 4) + " 0,0 20,0");
    EXPECT_EQ(as<PolylineGeom>(stretched).vertices[1].p.x, 1520);

    // Arrays: an associative one (a block reference) and plain copies.
    const auto a1 = line({0, y(1)}, {10, y(1)});
    const auto a2 = line({0, y(1) + 5}, {10, y(1) + 5});
    EXPECT_EQ(last("ARRAYRECT " + ids({a1, a2}) + " ; 2 3 7 20"),
              "Associative rectangular array: 6 items (2 row(s) \u00d7 3 column(s)).");
    const auto spoke = line({300, y(1)}, {340, y(1)});
    run("ARRAYPOLAR " + ids({spoke}) + " ; " + at(300, 1) + " 6 360 Y");
    const auto path = add(ArcGeom{{600, y(1)}, 100, 0, 3});
    const auto item = add(CircleGeom{{500, y(1) - 50}, 5});
    (void)path;
    run("ARRAYPATH " + ids({item}) + " ; " + at(700, 1) + " 5 " + at(500, 1) + " N");

    // Properties.
    const auto painted = line({0, y(2)}, {100, y(2)});
    const auto source = line({0, y(2) + 50}, {100, y(2) + 50}, "SRC");
    run("CHPROP " + ids({source}) + " ; C 1 LT dashed LW 0.35 TR 40 S 2 ;");
    EXPECT_EQ(entity(source).color, ColorRef::aci(1));
    EXPECT_EQ(last("MATCHPROP 50," + fmt(y(2) + 50, 4) + " " + ids({painted}) + " ;"), "Properties matched on 1 object(s).");
    EXPECT_EQ(entity(painted).layer, "SRC");
    const auto odd = line({200, y(2)}, {300, y(2)});
    run("CHPROP " + ids({odd}) + " ; LA x:y* ;");  // any typed name; the writer makes it safe
    EXPECT_EQ(entity(odd).layer, "x:y*");
    run("DRAWORDER " + ids({painted}) + " ; B");

    // Curve edits.
    line({0, y(3)}, {20, y(3)});
    line({20, y(3)}, {20, y(3) + 20});
    run("CHAMFER D 5 3 5," + fmt(y(3), 4) + " 20," + fmt(y(3) + 15, 4));
    line({100, y(3)}, {200, y(3)});
    run("BREAK 120," + fmt(y(3), 4) + " 160," + fmt(y(3), 4));
    const auto j1 = line({300, y(3)}, {350, y(3)});
    const auto j2 = line({350, y(3)}, {400, y(3)});
    EXPECT_EQ(last("JOIN " + ids({j1, j2}) + " ;"), "2 objects joined into 1.");
    line({500, y(3)}, {600, y(3)});
    run("LENGTHEN DE 50 590," + fmt(y(3), 4) + " ;");
    line({700, y(3)}, {800, y(3)});
    EXPECT_EQ(last("DIVIDE 750," + fmt(y(3), 4) + " 4"), "3 marker(s) placed.");
    line({900, y(3)}, {1150, y(3)});
    EXPECT_EQ(last("MEASURE 1000," + fmt(y(3), 4) + " 100"), "2 marker(s) placed.");
    const auto reversed = add(PolylineGeom::fromPoints({{1200, y(3)}, {1300, y(3)}, {1300, y(3) + 50}}, false));
    EXPECT_EQ(last("REVERSE " + ids({reversed}) + " ;"), "1 object(s) reversed.");
    add(PolylineGeom::fromPoints({{0, y(4)}, {100, y(4)}, {100, y(4) + 100}}, false));
    run("PEDIT 50," + fmt(y(4), 4) + " W 2 X");
    line({200, y(4)}, {300, y(4)});
    run("EXTENDBY 100 290," + fmt(y(4), 4) + " ;");
    const auto c1 = line({500, y(4) - 50}, {500, y(4) + 50});
    const auto c2 = line({450, y(4)}, {550, y(4)});
    EXPECT_EQ(last("BREAKALL " + ids({c1, c2}) + " ;"), "2 new piece(s) created.");
    const auto gapped = line({650, y(4)}, {750, y(4)});
    line({700, y(4) - 50}, {700, y(4) + 50});
    EXPECT_EQ(last("LINEGAP " + ids({gapped}) + " ; 5"), "1 gap(s) created.");
    add(PolylineGeom::fromPoints({{800, y(4)}, {900, y(4)}, {900, y(4) + 100}, {800, y(4) + 100}}, true));
    const auto clipped = line({750, y(4) + 50}, {950, y(4) + 50});
    EXPECT_EQ(last("CLIPPOLY 850," + fmt(y(4), 4) + " " + ids({clipped}) + " ; ;"), "1 piece(s) kept, 0 object(s) removed.");

    // Conversions, welds and pasted copies.
    const auto arc = add(ArcGeom{{100, y(5)}, 50, 0, 2});
    const auto circle = add(CircleGeom{{300, y(5)}, 40});
    EXPECT_EQ(last("CONVERTTOPLINE " + ids({arc, circle}) + " ; 0.25"), "2 object(s) converted to polylines.");
    const auto toSpline = add(PolylineGeom::fromPoints({{500, y(5)}, {550, y(5) + 40}, {600, y(5)}}, false));
    EXPECT_EQ(last("PLINETOSPLINE " + ids({toSpline}) + " ;"), "1 object(s) converted to splines.");
    const auto w1 = line({700, y(5)}, {750, y(5)});
    const auto w2 = line({750, y(5)}, {800, y(5) + 50});
    EXPECT_EQ(last("WELD " + ids({w1, w2}) + " ; ;"), "2 object(s) welded into 1.");
    const auto copied = add(CircleGeom{{900, y(5)}, 10});
    DraftClipboard::current() = DraftClipboard::capture({copied}, ed->doc(), {900, y(5)});
    EXPECT_EQ(last("PASTETOPOINTS " + at(1000, 5) + " " + at(1100, 5) + " ;"), "Pasted 2 time(s).");
    DraftClipboard::current().reset();

    const ZorvaDocument& doc = ed->doc();
    std::vector<std::filesystem::path> files;
    for (DXFVersion version : DXFWriter::allVersions()) {
        const std::string text = DXFWriter::write(doc, version);
        files.push_back(dir_ / (std::string(enumName(version)) + ".dxf"));
        writeFile(files.back(), bytes(text));
        const ZorvaDocument back = DXFReader::read(text);
        EXPECT_GE(back.entities.size(), doc.entities.size()) << enumName(version);
    }
    const auto out = dir_ / "report.txt";
    std::string command = "/usr/bin/python3 '" + std::string(ZORVA_TEST_DATA) + "/../IO/dxf_audit.py'";
    for (const auto& f : files) command += " '" + f.string() + "'";
    const bool ok = testing::run(command + " > '" + out.string() + "' 2>&1");
    const std::string report = text(readFile(out));
    EXPECT_TRUE(ok) << report;

    // The R2000 file holds every kind the commands made.
    boost::json::value result;
    for (std::size_t at = 0; at < report.size();) {
        const std::size_t end = std::min(report.find('\n', at), report.size());
        const boost::json::value one = Json::parse(report.substr(at, end - at));
        if (one.at("version") == "AC1015") result = one;
        at = end + 1;
    }
    ASSERT_TRUE(result.is_object()) << report;
    std::set<std::string> kinds;
    std::set<std::string> layers;
    for (const auto& e : result.at("entities").as_array()) {
        kinds.insert(std::string(e.as_array()[0].as_string()));
        layers.insert(std::string(e.as_array()[1].as_string()));
    }
    for (const char* kind : {"LINE", "CIRCLE", "ARC", "LWPOLYLINE", "SPLINE", "POINT", "INSERT"})
        EXPECT_TRUE(kinds.contains(kind)) << kind;
    EXPECT_TRUE(layers.contains("SRC"));
    EXPECT_TRUE(layers.contains("x_y_"));
}

}  // namespace
}  // namespace zorva::testing
