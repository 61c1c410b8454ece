#include "engine/IO/DGN.h"

#include "engine/IO/ExportDispatch.h"
#include "engine/IO/ImportDispatch.h"
#include "engine/Model/Document.h"
#include "tests/IO/PictureTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <numbers>

using namespace zorva;
namespace PT = zorva::PictureTest;

namespace {

std::string dgnHex(std::string_view bytes) {
    static const char* digits = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : bytes) {
        if (!out.empty()) out += ' ';
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

std::string i32(std::int64_t v) {
    std::string out;
    DGN::putInt32(v, out);
    return out;
}
std::string vaxOf(double v) {
    std::string out;
    DGN::putVax(v, out);
    return out;
}

// A control block written here, apart from the writer: subunits, UORs,
// master unit name and the 3D flag.
std::string controlBlock(std::int64_t subunits = 1000, std::int64_t uors = 10, std::string name = "m ",
                         bool is3D = false) {
    std::string block(1536, '\0');
    block[0] = 0x08;
    block[1] = 0x09;
    block[2] = char(0xFE);
    block[3] = 0x02;
    block.replace(1112, 4, i32(subunits));
    block.replace(1116, 4, i32(uors));
    block.replace(1120, 2, name);
    if (is3D) block[1214] = 0x40;
    return block;
}

// A graphic element: header bytes 0-35 (range left 0), then the body.
std::string element(int type, const std::string& body, int levelByte = 1, int symbology = 0, int colour = 0) {
    std::string e(36, '\0');
    e += body;
    if (e.size() % 2) e += '\0';
    e[0] = char(levelByte);
    e[1] = char(type);
    const std::size_t words = e.size() / 2 - 2;
    e[2] = char(words & 255);
    e[3] = char(words >> 8);
    e[34] = char(symbology);
    e[35] = char(colour);
    return e;
}

std::string points(const std::vector<std::pair<int, int>>& list) {
    std::string body;
    DGN::putU16(std::int64_t(list.size()), body);
    for (auto [x, y] : list) body += i32(x) + i32(y);
    return body;
}

std::string arcBody(std::int64_t start, std::uint32_t sweepWord, double a, double b) {
    return i32(start) + i32(std::int64_t(sweepWord)) + vaxOf(a) + vaxOf(b) + i32(0) + vaxOf(0) + vaxOf(0);
}

std::string dgnFile(const std::string& elements, const std::string& block = controlBlock()) {
    return block + elements + "\xFF\xFF";
}

std::string dgnReadError(std::string_view bytes) {
    try {
        DGN::read(bytes);
    } catch (const DGN::DGNError& e) {
        return e.what();
    }
    return "no error";
}

constexpr double kDeg = std::numbers::pi / 180;

}  // namespace

TEST(DGNEncoding, IntegersAndVaxNumbers) {
    const struct {
        std::int64_t value;
        const char* bytes;
    } ints[] = {{1000, "00 00 E8 03"}, {10, "00 00 0A 00"}, {65536, "01 00 00 00"}, {-1, "FF FF FF FF"}};
    for (const auto& c : ints) {
        EXPECT_EQ(dgnHex(i32(c.value)), c.bytes) << c.value;
        EXPECT_EQ(DGN::int32(i32(c.value), 0), c.value);
    }
    const struct {
        double value;
        const char* bytes;
    } reals[] = {{1.0, "80 40 00 00 00 00 00 00"}, {-2.5, "20 C1 00 00 00 00 00 00"}, {0.0, "00 00 00 00 00 00 00 00"},
                 {-0.0, "00 00 00 00 00 00 00 00"}};
    for (const auto& c : reals) {
        EXPECT_EQ(dgnHex(vaxOf(c.value)), c.bytes) << c.value;
        EXPECT_EQ(DGN::vax(vaxOf(c.value), 0), c.value);
    }
    // Doubles in the VAX range survive the trip; beyond it they saturate.
    for (double v : {123.456, -1e-3, 2.5e37, 1e-38, 12345678.9})
        EXPECT_NEAR(DGN::vax(vaxOf(v), 0), v, std::abs(v) * 1e-15) << v;
    EXPECT_TRUE(std::isfinite(DGN::vax(vaxOf(1e300), 0)));
    EXPECT_GT(DGN::vax(vaxOf(1e300), 0), 1e38);
}

TEST(DGNReader, RefusesWhatIsNoV7DesignFile) {
    std::string ole("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
    ole.resize(100, 'x');
    const struct {
        std::string bytes;
        const char* message;
    } cases[] = {
        {"abc", "Empty DGN file."},
        {ole, "This is a DGN V8 file (OLE container): save it as V7 or DWG/DXF from MicroStation."},
        {std::string(100, 'x'), "Not a DGN V7 design file."},
        {std::string(2000, '\0'), "Not a DGN V7 design file."},
        {dgnFile(""), "The DGN file has no supported 2D elements."},
        // One-point line string, deleted line, unknown type 12, 3D ellipse.
        {dgnFile(element(4, points({{0, 0}})) + element(0x83, i32(0) + i32(0) + i32(1) + i32(1)) + element(12, "")),
         "The DGN file has no supported 2D elements."},
        {dgnFile(element(15, vaxOf(10) + vaxOf(5) + i32(0) + vaxOf(0) + vaxOf(0) + vaxOf(0)),
                 controlBlock(1000, 10, "m ", true)),
         "The DGN file has no supported 2D elements."},
    };
    for (const auto& c : cases) EXPECT_EQ(dgnReadError(c.bytes), c.message) << c.bytes.size();
}

TEST(DGNReader, UnitsFromTheControlBlock) {
    const std::string line = element(3, i32(10) + i32(0) + i32(20) + i32(-10));
    const struct {
        std::string block;
        double mmPerUor;
        const char* name;
    } cases[] = {
        {controlBlock(1000, 10, "m "), 0.1, "m"},     // 10 UORs are 1 mm
        {controlBlock(1000, 10, "MU"), 0.1, "MU"},    // capitals still mean metres
        {controlBlock(1000, 10, "yd"), 1e-4, "yd"},   // unknown: 1 mm per master unit
        {controlBlock(0, -5, "ft"), 304.8, "ft"},     // counts below 1 count as 1
        {controlBlock(1, 1, std::string("\x01 ", 2)), 1, ""},  // control bytes dropped, blanks trimmed
    };
    for (const auto& c : cases) {
        const auto read = DGN::read(dgnFile(line, c.block));
        ASSERT_EQ(read.entities.size(), 1u);
        const auto* g = read.entities[0].geometry.as<LineGeom>();
        ASSERT_NE(g, nullptr);
        EXPECT_NEAR(g->a.x, 10 * c.mmPerUor, 1e-12) << c.name;
        EXPECT_NEAR(g->b.y, -10 * c.mmPerUor, 1e-12) << c.name;
        EXPECT_EQ(read.masterUnit, c.name);
        EXPECT_FALSE(read.is3D);
    }
    // The largest counts multiply without overflow into a tiny scale.
    const auto huge = DGN::read(dgnFile(line, controlBlock(0x7FFFFFFF, 0x7FFFFFFF, "m ")));
    EXPECT_GT(huge.entities[0].geometry.as<LineGeom>()->b.x, 0);
    EXPECT_LT(huge.entities[0].geometry.as<LineGeom>()->b.x, 1e-12);
}

TEST(DGNReader, ElementsBecomeEntities) {
    const std::string file = dgnFile(
        element(3, i32(0) + i32(0) + i32(10) + i32(20), 0x45, 0x08, 0) +                 // level 5, weight 1
        element(6, points({{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}}), 1, 0, 3) +     // shape closing on itself
        element(11, points({{0, 0}, {1, 1}, {10, 0}, {20, 0}, {30, 1}, {40, 0}})) +     // curve with end tangents
        element(11, points({{0, 0}, {10, 0}, {20, 0}, {30, 0}})) +                      // short curve keeps all
        element(16, arcBody(0, 0, 50, 50)) +                                              // sweep 0: full turn
        element(16, arcBody(10 * 360000, 0x80000000u | 9000000u, 50, 50)) +             // sweep -25°
        element(16, arcBody(10 * 360000, 9000000u, 100, 50)) +                            // elliptical arc
        element(15, vaxOf(100) + vaxOf(40) + i32(90 * 360000) + vaxOf(10) + vaxOf(20)) +  // ellipse, turned 90°
        element(17, std::string(6, '\0') + i32(1000) + i32(0) + i32(10) + i32(20) + std::string(1, char(200)) +
                        std::string(1, '\0') + "A\xE9"));  // count claims 200 characters, 2 present
    const auto read = DGN::read(file);
    ASSERT_EQ(read.entities.size(), 9u);
    const auto& e = read.entities;

    EXPECT_EQ(e[0].layer, "LEVEL 5");
    EXPECT_EQ(e[0].color, ColorRef::byLayer());
    ASSERT_TRUE(e[0].lineweight);
    EXPECT_NEAR(*e[0].lineweight, 0.26, 1e-12);
    EXPECT_EQ(e[0].id, 0);
    EXPECT_EQ(e[1].color, ColorRef::aci(3));
    EXPECT_FALSE(e[1].lineweight);

    const auto* shape = e[1].geometry.as<PolylineGeom>();
    ASSERT_NE(shape, nullptr);
    EXPECT_TRUE(shape->closed);
    EXPECT_EQ(shape->vertices.size(), 4u);
    ASSERT_NE(e[2].geometry.as<SplineGeom>(), nullptr);
    EXPECT_EQ(e[2].geometry.as<SplineGeom>()->fitPoints, (std::vector<Vec2>{{1, 0}, {2, 0}}));
    EXPECT_EQ(e[3].geometry.as<SplineGeom>()->fitPoints.size(), 4u);

    const auto* full = e[4].geometry.as<ArcGeom>();
    ASSERT_NE(full, nullptr);
    EXPECT_NEAR(full->end - full->start, 2 * std::numbers::pi, 1e-12);
    const auto* back = e[5].geometry.as<ArcGeom>();
    ASSERT_NE(back, nullptr);
    EXPECT_NEAR(back->start, -15 * kDeg, 1e-12);
    EXPECT_NEAR(back->end, 10 * kDeg, 1e-12);
    const auto* elliptic = e[6].geometry.as<EllipseGeom>();
    ASSERT_NE(elliptic, nullptr);
    EXPECT_NEAR(elliptic->ratio, 0.5, 1e-12);
    EXPECT_NEAR(elliptic->start, 10 * kDeg, 1e-12);
    EXPECT_NEAR(elliptic->end, 35 * kDeg, 1e-12);
    const auto* ellipse = e[7].geometry.as<EllipseGeom>();
    ASSERT_NE(ellipse, nullptr);
    EXPECT_NEAR(ellipse->majorAxis.x, 0, 1e-9);
    EXPECT_NEAR(ellipse->majorAxis.y, 10, 1e-9);  // 100 UORs
    EXPECT_NEAR(ellipse->center.x, 1, 1e-12);

    const auto* text = e[8].geometry.as<TextGeom>();
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->content, "A\u00E9");
    EXPECT_NEAR(text->height, 0.6, 1e-12);  // 1000 × 6 / 1000 UORs
    EXPECT_NEAR(text->position.x, 1, 1e-12);
    EXPECT_NEAR(text->position.y, 2, 1e-12);
    EXPECT_EQ(text->style, "Standard");
}

TEST(DGNReader, DamagedStreamKeepsWhatCameBefore) {
    const std::string line = element(3, i32(0) + i32(0) + i32(10) + i32(0));
    std::string past = element(4, points({{0, 0}, {10, 0}}));
    past[2] = char(0xFF);  // claims far more words than the file holds
    EXPECT_EQ(DGN::read(dgnFile(line + past + line)).entities.size(), 1u);
    // A line string whose count overruns its own element is skipped, not read beyond.
    std::string overrun = element(4, points({{0, 0}, {10, 0}}));
    overrun[36] = char(0xFF);
    EXPECT_EQ(DGN::read(dgnFile(overrun + line)).entities.size(), 1u);
    // No end mark, the last element flush with the end of the file.
    EXPECT_EQ(DGN::read(controlBlock() + line + line).entities.size(), 2u);

    // Damaged words, counts and lengths anywhere after the control block read
    // or fail with the reader's own error (the sanitizers watch every read).
    const std::string sound = dgnFile(line + element(4, points({{0, 0}, {10, 0}, {5, 5}})) +
                                      element(16, arcBody(0, 0, 50, 50)) +
                                      element(17, std::string(22, '\x07') + "text"));
    std::uint32_t seed = 12345;
    const auto next = [&] { return seed = seed * 1664525u + 1013904223u; };
    for (int round = 0; round < 3000; ++round) {
        std::string damaged = sound.substr(0, sound.size() - next() % 8);
        for (int flips = 1 + next() % 4; flips > 0; --flips)
            damaged[1536 + next() % (damaged.size() - 1536)] = char(next() >> 24);
        try {
            DGN::read(damaged);
        } catch (const DGN::DGNError&) {
        }
    }
}

namespace {

ZorvaDocument dgnDocument(Units units = Units::millimeters) {
    ZorvaDocument doc;
    doc.entities.clear();
    doc.elements.clear();
    doc.units = units;
    return doc;
}

Entity dgnEntityOn(Geometry g, const std::string& layer = "0") {
    Entity e;
    e.layer = layer;
    e.geometry = std::move(g);
    return e;
}

// The elements of a written file after the control block: (type, level, bytes).
struct WrittenElement {
    int type;
    int level;
    std::string bytes;
};
std::vector<WrittenElement> writtenElements(const std::string& file) {
    std::vector<WrittenElement> out;
    for (std::size_t p = 1536; p + 1 < file.size() && !(file[p] == '\xFF' && file[p + 1] == '\xFF');) {
        const std::size_t size = 4 + 2 * (std::uint8_t(file[p + 2]) | std::uint8_t(file[p + 3]) << 8);
        out.push_back({file[p + 1] & 0x7F, file[p] & 0x3F, file.substr(p, size)});
        p += size;
    }
    return out;
}

std::size_t pointCount(const WrittenElement& e) { return std::uint8_t(e.bytes[36]) | std::uint8_t(e.bytes[37]) << 8; }

}  // namespace

TEST(DGNWriter, ControlBlockAndRoundTrip) {
    auto doc = dgnDocument();
    const std::string empty = DGN::write(doc);
    ASSERT_EQ(empty.size(), 1538u);
    EXPECT_EQ(dgnHex(empty.substr(0, 4)), "08 09 FE 02");
    EXPECT_EQ(dgnHex(empty.substr(1112, 12)), "00 00 E8 03 00 00 0A 00 6D 20 6D 6D");
    EXPECT_EQ(dgnHex(empty.substr(1536)), "FF FF");

    doc = dgnDocument(Units::meters);
    doc.add(dgnEntityOn(LineGeom{{0, 0}, {1.5, 2}}));
    const std::string file = DGN::write(doc);
    const auto elements = writtenElements(file);
    ASSERT_EQ(elements.size(), 1u);
    EXPECT_EQ(DGN::int32(elements[0].bytes, 44), 15000);
    EXPECT_EQ(DGN::int32(elements[0].bytes, 48), 20000);
    const auto read = DGN::read(file);
    EXPECT_EQ(read.masterUnit, "m");
    const auto* line = read.entities.at(0).geometry.as<LineGeom>();
    ASSERT_NE(line, nullptr);
    EXPECT_NEAR(line->b.x, 1500, 1e-9);
    EXPECT_NEAR(line->b.y, 2000, 1e-9);

    // Every kind with an element reads back in millimetres.
    doc = dgnDocument();
    Entity styled = dgnEntityOn(CircleGeom{{5, 6}, 7});
    styled.color = ColorRef::rgb(255, 0, 0);
    styled.lineweight = 0.35;
    doc.add(styled);
    doc.add(dgnEntityOn(ArcGeom{{0, 0}, 10, 0.5, 0.5}));
    doc.add(dgnEntityOn(ArcGeom{{0, 0}, 10, 10 * kDeg, 100 * kDeg}));
    doc.add(dgnEntityOn(EllipseGeom{{1, 2}, {0, 8}, 0.25, 0, 2 * std::numbers::pi}));
    TextGeom text;
    text.position = {3, 4};
    text.height = 2.5;
    text.rotation = 30 * kDeg;
    text.content = "a\nb\u20AC";
    doc.add(dgnEntityOn(text));
    const auto back = DGN::read(DGN::write(doc)).entities;
    ASSERT_EQ(back.size(), 5u);
    EXPECT_EQ(back[0].color, ColorRef::aci(1));
    EXPECT_NEAR(*back[0].lineweight, 0.39, 1e-12);  // code 2 reads as the next standard weight up
    const auto* circle = back[0].geometry.as<CircleGeom>();
    ASSERT_NE(circle, nullptr);
    EXPECT_NEAR(circle->radius, 7, 1e-9);
    EXPECT_NEAR(circle->center.y, 6, 1e-9);
    const auto* full = back[1].geometry.as<ArcGeom>();
    ASSERT_NE(full, nullptr);
    EXPECT_NEAR(full->end - full->start, 2 * std::numbers::pi, 1e-9);
    EXPECT_NEAR(back[2].geometry.as<ArcGeom>()->start, 10 * kDeg, 1e-9);
    EXPECT_NEAR(back[2].geometry.as<ArcGeom>()->end, 100 * kDeg, 1e-9);
    const auto* ellipse = back[3].geometry.as<EllipseGeom>();
    ASSERT_NE(ellipse, nullptr);
    EXPECT_NEAR(ellipse->majorAxis.y, 8, 1e-9);
    EXPECT_NEAR(ellipse->ratio, 0.25, 1e-12);
    const auto* t = back[4].geometry.as<TextGeom>();
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->content, "a b?");
    EXPECT_NEAR(t->height, 2.5, 1e-3);  // the multiplier rounds to whole UORs
    EXPECT_NEAR(t->rotation, 30 * kDeg, 1e-9);
}

TEST(DGNWriter, LayersLevelsAndPolylines) {
    auto doc = dgnDocument();
    doc.add(dgnEntityOn(LineGeom{{0, 0}, {1, 0}}, "shown"));
    doc.add(dgnEntityOn(LineGeom{{0, 0}, {1, 0}}, "off"));
    doc.add(dgnEntityOn(LineGeom{{0, 0}, {1, 0}}, "frozen"));
    for (auto& layer : doc.layers.mut()) {
        if (layer.name == "off") layer.visible = false;
        if (layer.name == "frozen") layer.frozen = true;
    }
    Entity stray = dgnEntityOn(LineGeom{{0, 0}, {1, 0}}, "nowhere");
    stray.id = doc.nextID++;
    doc.entities.push_back(stray);  // a layer the table lacks
    for (int i = int(doc.layers->size()); i < 64; ++i) doc.ensureLayer("extra" + std::to_string(i));
    doc.add(dgnEntityOn(LineGeom{{0, 0}, {1, 0}}, "EXTRA63"));  // the 64th row, any case

    const auto polyline = [&](std::size_t n, bool closed) {
        std::vector<Vec2> pts;
        for (std::size_t i = 0; i < n; ++i) pts.push_back({double(i), double(i % 2)});
        doc.add(dgnEntityOn(PolylineGeom::fromPoints(pts, closed), "shown"));
    };
    polyline(3, true);
    polyline(2, true);
    polyline(250, false);
    PolylineGeom bulged = PolylineGeom::fromPoints({{0, 0}, {10, 0}, {10, 10}}, true);
    bulged.vertices[0].bulge = 0.5;
    doc.add(dgnEntityOn(bulged, "shown"));

    const auto elements = writtenElements(DGN::write(doc));
    ASSERT_GE(elements.size(), 8u);
    const auto row = [&](const std::string& name) {
        for (std::size_t i = 0; i < doc.layers->size(); ++i)
            if ((*doc.layers)[i].name == name) return int(i);
        return -1;
    };
    EXPECT_EQ(elements[0].level, row("shown") % 63 + 1);
    EXPECT_EQ(row("extra63"), 63);
    EXPECT_EQ(elements[1].level, 1);  // the 64th layer wraps to level 1
    EXPECT_EQ(elements[2].type, 6);
    EXPECT_EQ(pointCount(elements[2]), 4u);
    EXPECT_EQ(elements[3].type, 4);
    EXPECT_EQ(pointCount(elements[3]), 3u);
    for (std::size_t i : {4u, 5u, 6u}) EXPECT_EQ(elements[i].type, 4);
    EXPECT_EQ(pointCount(elements[4]), 101u);
    EXPECT_EQ(pointCount(elements[5]), 101u);
    EXPECT_EQ(pointCount(elements[6]), 50u);
    // The range of a piece is its own: the second starts at x = 100 (1000 UORs, offset binary).
    EXPECT_EQ(DGN::int32(elements[5].bytes, 4) ^ std::int32_t(0x80000000u), 1000);
    for (std::size_t i = 7; i < elements.size(); ++i) EXPECT_EQ(elements[i].type, 4) << i;  // tessellated bulge
    for (const auto& e : elements) EXPECT_EQ(e.bytes.size() % 2, 0u);
}

TEST(DGNWriter, OutOfRangeNumbersStayInTheirFields) {
    auto doc = dgnDocument();
    Entity far = dgnEntityOn(LineGeom{{1e300, -1e300}, {std::nan(""), 0}});
    far.lineweight = std::nan("");
    doc.add(far);
    doc.add(dgnEntityOn(ArcGeom{{0, 0}, 1, 1e7, 1e7 + 1}));  // start far beyond ±5965°
    TextGeom huge;
    huge.height = 1e12;
    huge.content = std::string(300, 'x');
    doc.add(dgnEntityOn(huge));
    const std::string file = DGN::write(doc);
    const auto elements = writtenElements(file);
    ASSERT_EQ(elements.size(), 3u);
    EXPECT_EQ(DGN::int32(elements[0].bytes, 36), 2147483646);
    EXPECT_EQ(DGN::int32(elements[0].bytes, 40), -2147483647);
    EXPECT_EQ(DGN::int32(elements[0].bytes, 44), 0);
    EXPECT_EQ(std::uint8_t(elements[0].bytes[34]), 0);
    EXPECT_EQ(DGN::int32(elements[2].bytes, 42), 2147483646);
    EXPECT_EQ(std::uint8_t(elements[2].bytes[58]), 255);
    const auto back = DGN::read(file).entities;
    const auto* arc = back.at(1).geometry.as<ArcGeom>();
    ASSERT_NE(arc, nullptr);
    EXPECT_NEAR(std::remainder(arc->start - 1e7, 2 * std::numbers::pi), 0, 1e-6);
    EXPECT_NEAR(arc->end - arc->start, 1, 1e-6);
}

TEST(DGNWriter, DispatchRowsAndOgrinfo) {
    // Only the "dgn" rows, and only for this test: suites sharing the process
    // check the rows of formats that are not installed.
    DGN::registerFormats();
    struct RowsReset {
        ~RowsReset() {
            FileImport::registerReader("dgn", nullptr);
            FileImport::registerExporter("dgn", nullptr);
        }
    } reset;
    auto doc = dgnDocument(Units::meters);
    doc.add(dgnEntityOn(LineGeom{{0, 0}, {1, 2}}));
    doc.add(dgnEntityOn(CircleGeom{{0, 0}, 0.5}));
    const auto file = PT::scratchFile("drawing.dgn");
    ASSERT_TRUE(FileImport::exportDocument(doc, file, "dgn"));
    const auto imported = FileImport::load(file, std::nullopt, ZorvaDocument());
    EXPECT_EQ(imported.summary, "2 DGN elements");
    ASSERT_EQ(imported.document.entities.size(), 2u);
    EXPECT_EQ(imported.document.units, Units::millimeters);
    EXPECT_NEAR(imported.document.entities[0].geometry.as<LineGeom>()->b.y, 2000, 1e-9);
    EXPECT_EQ(imported.document.entities[0].layer.rfind("LEVEL ", 0), 0u);

    const auto tiny = PT::scratchFile("tiny.dgn");
    std::ofstream(tiny, std::ios::binary) << "abc";
    try {
        FileImport::load(tiny, std::nullopt, ZorvaDocument());
        ADD_FAILURE() << "a 3-byte file was read";
    } catch (const std::exception& e) {
        EXPECT_EQ(std::string(e.what()), "Empty DGN file.");
    }

    if (!PT::toolInstalled("ogrinfo")) GTEST_SKIP() << "ogrinfo not installed";
    const std::string command = "ogrinfo -ro -al -so " + file.string() + " 2>&1 | grep -q 'Feature Count: 2'";
    EXPECT_EQ(std::system(command.c_str()), 0);
}
