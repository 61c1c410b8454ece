// The DXF writer: the frame and header, tables, blocks and layouts, entity
// records, and files that ezdxf audits and our reader reads back.

#include "engine/IO/DocumentIO.h"
#include "engine/IO/DxfReader.h"
#include "engine/IO/ExportDispatch.h"
#include "engine/IO/DxfWriter.h"
#include "engine/IO/DxfWriterState.h"
#include "engine/Math/Format.h"
#include "engine/Render/DimensionMeasure.h"
#include "engine/Math/Json.h"
#include "engine/Model/BIMElement.h"
#include "engine/Model/Blocks.h"
#include "engine/Model/WallRecords.h"
#include "engine/Model/Layers.h"
#include "engine/Model/Layouts.h"
#include "engine/Model/Solid.h"
#include "tests/IO/ArchiveTestSupport.h"

#include <boost/json.hpp>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <unistd.h>

namespace zorva {
namespace {

using DxfGroups = std::vector<std::pair<int, std::string>>;

// The file as (code, value) pairs; fails the test on a malformed file.
DxfGroups dxfwGroups(const std::string& text) {
    DxfGroups out;
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::size_t a = text.find('\n', pos);
        const std::size_t b = a == std::string::npos ? a : text.find('\n', a + 1);
        if (b == std::string::npos) {
            ADD_FAILURE() << "odd line count at " << pos;
            break;
        }
        out.push_back({std::stoi(text.substr(pos, a - pos)), text.substr(a + 1, b - a - 1)});
        pos = b + 1;
    }
    return out;
}

// The records of one type, each as its groups up to the next group 0.
std::vector<DxfGroups> dxfwRecords(const DxfGroups& groups, const std::string& type) {
    std::vector<DxfGroups> out;
    for (std::size_t i = 0; i < groups.size(); ++i) {
        if (groups[i].first != 0 || groups[i].second != type) continue;
        DxfGroups record;
        for (std::size_t j = i + 1; j < groups.size() && groups[j].first != 0; ++j) record.push_back(groups[j]);
        out.push_back(record);
    }
    return out;
}

std::vector<std::string> dxfwValues(const DxfGroups& record, int code) {
    std::vector<std::string> out;
    for (const auto& [c, v] : record)
        if (c == code) out.push_back(v);
    return out;
}

// The value that follows a header variable.
std::vector<std::string> dxfwHeaderValues(const DxfGroups& groups, const std::string& name) {
    std::vector<std::string> out;
    for (std::size_t i = 0; i < groups.size(); ++i)
        if (groups[i].first == 9 && groups[i].second == name)
            for (std::size_t j = i + 1; j < groups.size() && groups[j].first != 9 && groups[j].first != 0; ++j)
                out.push_back(groups[j].second);
    return out;
}

Entity dxfwEntity(Geometry g, std::string layer = "0") {
    Entity e;
    e.layer = std::move(layer);
    e.geometry = std::move(g);
    return e;
}

ZorvaDocument dxfwDocWith(std::vector<Entity> entities) {
    ZorvaDocument doc;
    std::int64_t id = 1;
    for (Entity& e : entities) {
        e.id = id++;
        doc.entities.push_back(e);
    }
    doc.nextID = id;
    return doc;
}

DimensionGeom dxfwDim(DimKind kind, std::vector<Vec2> points, std::optional<double> rotation = std::nullopt) {
    DimensionGeom d;
    d.kind = kind;
    d.points = std::move(points);
    d.rotation = rotation;
    d.style = "Standard";
    return d;
}

TEST(DxfWriterFormat, HelpersFollowTheirTables) {
    const std::pair<double, std::string> nums[] = {
        {3, "3.0"}, {2.5, "2.5"}, {-0.0, "0.0"}, {std::numeric_limits<double>::infinity(), "0.0"},
        {std::nan(""), "0.0"}, {1e-11, "0.0"}, {1.23456789012345, "1.2345678901"}, {-7, "-7.0"}, {1e20, fmt(1e20, 10) + ".0"},
    };
    for (const auto& [v, text] : nums) EXPECT_EQ(DXFWriter::num(v), text) << v;

    EXPECT_EQ(DXFWriter::enc("A\r\nB"), "A  B");
    EXPECT_EQ(DXFWriter::enc("\xC3\xA9"), "\\U+00E9");
    EXPECT_EQ(DXFWriter::enc("\xF0\x9F\x98\x80"), "\\U+D83D\\U+DE00");
    EXPECT_EQ(DXFWriter::safeName("A/B:C"), "A_B_C");
    EXPECT_EQ(DXFWriter::safeName("*"), "_");
    EXPECT_EQ(DXFWriter::safeName(""), "_");
    EXPECT_EQ(DXFWriter::safeName("a, b."), "a, b.");

    const std::pair<double, int> weights[] = {{0.02, 0}, {0.05, 5}, {0.07, 5}, {0.25, 25}, {3, 211},
                                              {1e300, 211}, {-5, 0}, {std::nan(""), -3}};
    for (const auto& [mm, code] : weights) EXPECT_EQ(DXFWriter::lineweightCode(mm), code) << mm;
    EXPECT_EQ(DXFWriter::trueColor(RGBA(1, 0.5, 0, 1)), 255 * 65536 + 128 * 256);
    EXPECT_EQ(DXFWriter::trueColor(RGBA(std::nan(""), 2, -1, 1)), 255 * 256);
}

TEST(DxfWriterFormat, OneLineFileFrameAndHeader) {
    ZorvaDocument doc = dxfwDocWith({dxfwEntity(LineGeom{{-5, 2}, {10, 20}})});
    const std::string text = DXFWriter::write(doc);
    const std::string start = "  0\nSECTION\n  2\nHEADER\n  9\n$ACADVER\n  1\nAC1015\n  9\n$DWGCODEPAGE\n  3\nANSI_1252\n";
    EXPECT_EQ(text.substr(0, start.size()), start);
    EXPECT_EQ(text.find('\r'), std::string::npos);
    ASSERT_GE(text.size(), 8u);
    EXPECT_EQ(text.substr(text.size() - 8), "  0\nEOF\n");

    const auto groups = dxfwGroups(text);
    EXPECT_EQ(dxfwHeaderValues(groups, "$EXTMIN"), (std::vector<std::string>{"-5.0", "2.0", "0.0"}));
    EXPECT_EQ(dxfwHeaderValues(groups, "$EXTMAX"), (std::vector<std::string>{"10.0", "20.0", "0.0"}));
    // $HANDSEED is two above the last handle drawn and above every handle.
    std::int64_t highest = 0;
    for (std::size_t i = 0; i < groups.size(); ++i)
        if (const auto& [code, value] = groups[i]; (code == 5 || code == 105) && groups[i - 1].second != "$HANDSEED")
            highest = std::max<std::int64_t>(highest, std::stoll(value, nullptr, 16));
    const auto seed = dxfwHeaderValues(groups, "$HANDSEED");
    ASSERT_EQ(seed.size(), 1u);
    EXPECT_EQ(std::stoll(seed[0], nullptr, 16), highest + 2);

    const auto lines = dxfwRecords(groups, "LINE");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(dxfwValues(lines[0], 330), std::vector<std::string>{"1F"});
    EXPECT_EQ(dxfwValues(lines[0], 10), std::vector<std::string>{"-5.0"});

    const auto empty = dxfwGroups(DXFWriter::write(ZorvaDocument()));
    EXPECT_EQ(dxfwHeaderValues(empty, "$EXTMIN"), (std::vector<std::string>{"0.0", "0.0", "0.0"}));
    EXPECT_EQ(dxfwHeaderValues(empty, "$EXTMAX"), (std::vector<std::string>{"1000.0", "1000.0", "0.0"}));
}

TEST(DxfWriterFormat, BlockNamesDimensionBlocksAndLayouts) {
    ZorvaDocument doc;
    doc.layouts.mut().clear();
    auto& blocks = doc.blocks.mut();
    for (const char* name : {"Door", "DOOR", "*U7", "*X", "*Model_Space", "*D1"}) blocks[name] = Block{name, {}, {}, ""};
    DimensionGeom dim;
    dim.points = {{0, 0}, {10, 0}, {5, 5}};
    doc.entities.push_back(dxfwEntity(dim));
    for (const char* name : {"Plan", "PLAN", "Model"}) {
        Layout layout;
        layout.name = name;
        layout.paper = {"A3", 420, 297};
        doc.layouts.mut().push_back(layout);
    }
    DXFWriter::Writer writer(doc);
    const auto groups = dxfwGroups(writer.run(std::nullopt));
    EXPECT_EQ(writer.blockNames.at("DOOR"), "DOOR");
    EXPECT_EQ(writer.blockNames.at("Door"), "Door_");
    EXPECT_EQ(writer.blockNames.at("*U7"), "*U7");
    EXPECT_EQ(writer.blockNames.at("*X"), "_X");
    EXPECT_EQ(writer.blockNames.at("*Model_Space"), "_Model_Space");
    ASSERT_EQ(writer.dimBlocks.size(), 1u);
    EXPECT_EQ(writer.dimBlocks[0].name, "*D2");
    ASSERT_EQ(writer.layoutRecords.size(), 3u);
    EXPECT_EQ(writer.layoutRecords[0], "1E");
    EXPECT_EQ(writer.blockRecordHandles.at("*Paper_Space0"), writer.layoutRecords[1]);
    EXPECT_EQ(writer.blockRecordHandles.at("*Paper_Space1"), writer.layoutRecords[2]);

    std::vector<std::string> layoutNames;
    for (const auto& record : dxfwRecords(groups, "LAYOUT")) layoutNames.push_back(dxfwValues(record, 1).back());
    EXPECT_EQ(layoutNames, (std::vector<std::string>{"Model", "Plan", "PLAN_", "Model_"}));
    // One overall viewport per layout; the first layout's in ENTITIES with 67 1.
    const auto viewports = dxfwRecords(groups, "VIEWPORT");
    ASSERT_EQ(viewports.size(), 3u);
    for (const auto& vp : viewports) EXPECT_EQ(dxfwValues(vp, 67), std::vector<std::string>{"1"});
}

TEST(DxfWriterFormat, TablesOfLayersStylesAndLinetypes) {
    ZorvaDocument doc;
    Layer hidden;
    hidden.name = "Hidden";
    hidden.color = DXFColors::rgba(3);
    hidden.linetype = "Continuous";
    hidden.transparency = 0.3;
    hidden.plot = true;
    Layer orange = hidden;
    orange.name = "Orange";
    orange.visible = true;
    orange.color = RGBA(0.5, 0.25, 0.1, 1);
    orange.transparency = 45;
    orange.lineweight = std::nan("");
    doc.layers.mut().push_back(hidden);
    doc.layers.mut().push_back(orange);
    const auto groups = dxfwGroups(DXFWriter::write(doc));
    std::map<std::string, DxfGroups> layers;
    for (const auto& record : dxfwRecords(groups, "LAYER")) layers[dxfwValues(record, 2).at(0)] = record;
    ASSERT_TRUE(layers.count("0"));
    EXPECT_EQ(dxfwValues(layers["0"], 5), std::vector<std::string>{"10"});
    EXPECT_EQ(dxfwValues(layers["Hidden"], 62), std::vector<std::string>{"-3"});
    EXPECT_TRUE(dxfwValues(layers["Hidden"], 420).empty());
    EXPECT_EQ(dxfwValues(layers["Hidden"], 1071), std::vector<std::string>{std::to_string(DXFColors::transparencyCode(30))});
    EXPECT_EQ(dxfwValues(layers["Orange"], 420).size(), 1u);
    EXPECT_EQ(dxfwValues(layers["Orange"], 1071), std::vector<std::string>{std::to_string(DXFColors::transparencyCode(45))});
    EXPECT_EQ(dxfwValues(layers["Orange"], 370), std::vector<std::string>{"-3"});

    const auto ltypes = dxfwRecords(groups, "LTYPE");
    EXPECT_EQ(ltypes.size(), 3 + (doc.linetypes.size() - 1));  // "Continuous" is one of the fixed three
}

TEST(DxfWriterEntities, RecordsFollowTheirRules) {
    Entity line = dxfwEntity(LineGeom{{0, 0}, {1, 1}});
    line.props = {{"elevation", " 250 "}, {"transparency", "95"}};
    Entity ellipse = dxfwEntity(EllipseGeom{{0, 0}, {10, 0}, 2, 0, std::numbers::pi});
    ellipse.props = {{"elevation", "250"}};
    Entity badZ = dxfwEntity(Vec2{1, 2});
    badZ.props = {{"elevation", "abc"}, {"z", "5"}};
    PolylineGeom open;
    open.vertices = {{{0, 0}, 0.5}, {{1, 0}, 0.5}, {{1, 1}, 0.5}};
    PolylineGeom closed = open;
    closed.closed = true;
    SplineGeom three;
    three.controlPoints = {{0, 0}, {1, 1}, {2, 0}};
    SplineGeom five;
    five.controlPoints = {{0, 0}, {1, 1}, {2, 0}, {3, 1}, {4, 0}};
    InsertGeom ins;
    ins.block = "B";
    ins.position = {10, 20};
    ins.attributes = {{"b", "2"}, {"a", "1"}};
    ZorvaDocument doc = dxfwDocWith({line, ellipse, badZ, dxfwEntity(ArcGeom{{0, 0}, 1, -std::numbers::pi / 2, std::numbers::pi / 2}),
                                     dxfwEntity(open), dxfwEntity(closed), dxfwEntity(three), dxfwEntity(five), dxfwEntity(ins)});
    doc.blocks.mut()["B"] = Block{"B", {}, {}, ""};
    const auto groups = dxfwGroups(DXFWriter::write(doc));

    const auto lineRec = dxfwRecords(groups, "LINE").at(0);
    EXPECT_EQ(dxfwValues(lineRec, 30), std::vector<std::string>{"250.0"});
    EXPECT_EQ(dxfwValues(lineRec, 440), std::vector<std::string>{std::to_string(DXFColors::transparencyCode(90))});
    const auto ell = dxfwRecords(groups, "ELLIPSE").at(0);
    EXPECT_EQ(dxfwValues(ell, 11), std::vector<std::string>{"0.0"});
    EXPECT_EQ(dxfwValues(ell, 21), std::vector<std::string>{"20.0"});
    EXPECT_EQ(dxfwValues(ell, 30), std::vector<std::string>{"0.0"});
    EXPECT_EQ(dxfwValues(ell, 40), std::vector<std::string>{"0.5"});
    EXPECT_EQ(dxfwValues(ell, 41), std::vector<std::string>{DXFWriter::num(3 * std::numbers::pi / 2)});
    EXPECT_EQ(dxfwValues(ell, 42), std::vector<std::string>{DXFWriter::num(std::numbers::pi / 2)});
    EXPECT_EQ(dxfwValues(dxfwRecords(groups, "POINT").at(0), 30), std::vector<std::string>{"0.0"});
    const auto arc = dxfwRecords(groups, "ARC").at(0);
    EXPECT_EQ(dxfwValues(arc, 50), std::vector<std::string>{"270.0"});
    EXPECT_EQ(dxfwValues(arc, 51), std::vector<std::string>{"90.0"});
    const auto polys = dxfwRecords(groups, "LWPOLYLINE");
    ASSERT_EQ(polys.size(), 2u);
    EXPECT_EQ(dxfwValues(polys[0], 42).size(), 2u);
    EXPECT_EQ(dxfwValues(polys[1], 42).size(), 3u);
    const auto splines = dxfwRecords(groups, "SPLINE");
    ASSERT_EQ(splines.size(), 2u);
    EXPECT_EQ(dxfwValues(splines[0], 71), std::vector<std::string>{"2"});
    EXPECT_EQ(dxfwValues(splines[0], 40), (std::vector<std::string>{"0.0", "0.0", "0.0", "1.0", "1.0", "1.0"}));
    EXPECT_EQ(dxfwValues(splines[1], 40),
              (std::vector<std::string>{"0.0", "0.0", "0.0", "0.0", "0.5", "1.0", "1.0", "1.0", "1.0"}));
    const auto attribs = dxfwRecords(groups, "ATTRIB");
    ASSERT_EQ(attribs.size(), 2u);
    EXPECT_EQ(dxfwValues(attribs[0], 2), std::vector<std::string>{"a"});
    EXPECT_EQ(dxfwValues(attribs[0], 20), std::vector<std::string>{"20.0"});
    EXPECT_EQ(dxfwValues(attribs[1], 20), std::vector<std::string>{"16.25"});
    EXPECT_EQ(dxfwRecords(groups, "SEQEND").size(), 1u);
}

TEST(DxfWriterEntities, SolidsAsFacesOrFootprint) {
    auto faces = [](SolidGeom s) {
        const auto groups = dxfwGroups(DXFWriter::write(dxfwDocWith({dxfwEntity(s)})));
        return std::pair(dxfwRecords(groups, "3DFACE").size(), dxfwRecords(groups, "LWPOLYLINE"));
    };
    SolidGeom box;
    box.size = {1000, 500, 300};
    EXPECT_EQ(faces(box).first, 12u);
    SolidGeom flat = box;
    flat.size.z = 0;
    const auto [flatFaces, flatPolys] = faces(flat);
    EXPECT_EQ(flatFaces, 0u);
    ASSERT_EQ(flatPolys.size(), 1u);
    EXPECT_EQ(dxfwValues(flatPolys[0], 70), std::vector<std::string>{"1"});
    SolidGeom sphere;
    sphere.kind = SolidGeom::Kind::sphere;
    sphere.size = {1, 0, 0};  // radius 1: the fewest longitudes (16) and latitudes (8)
    EXPECT_EQ(faces(sphere).first, 224u);
}

// Bad input keeps the file's structure: every value stays on its line.
TEST(DxfWriterEntities, HostileTextAndNumbersKeepTheFileWhole) {
    const double nan = std::nan("");
    TextGeom t;
    t.content = "a\r\n  0\nEOF\x01\xFF";
    t.height = 2;
    Entity text = dxfwEntity(t, "bad/name\nlayer");
    text.props = {{"note", "x\ny"}};
    Entity huge = dxfwEntity(LineGeom{{nan, 1e308}, {-1e308, std::numeric_limits<double>::infinity()}});
    huge.lineweight = nan;
    huge.color = ColorRef::aci(100000);
    const std::string out = DXFWriter::write(dxfwDocWith({text, huge}));
    const auto groups = dxfwGroups(out);
    EXPECT_EQ(std::count_if(groups.begin(), groups.end(), [](const auto& p) { return p.first == 0 && p.second == "EOF"; }), 1);
    const auto line = dxfwRecords(groups, "LINE").at(0);
    EXPECT_EQ(dxfwValues(line, 62), std::vector<std::string>{"256"});
    EXPECT_TRUE(dxfwValues(line, 370).empty());
    EXPECT_EQ(dxfwValues(line, 10), std::vector<std::string>{"0.0"});
    EXPECT_NO_THROW(DXFReader::read(out));
}

// Written, then read back by our reader: the same entities within 1e-9.
TEST(DxfWriterRoundTrip, KindsComeBackThroughTheReader) {
    PolylineGeom poly;
    poly.vertices = {{{0, 0}, 0.25}, {{10, 0}, 0}, {{10, 5}, -0.5}};
    poly.closed = true;
    poly.width = 0.5;
    SplineGeom spline;
    spline.degree = 3;
    spline.controlPoints = {{0, 0}, {1, 2}, {3, 2}, {4, 0}};
    spline.knots = {0, 0, 0, 0, 1, 1, 1, 1};
    TextGeom text;
    text.position = {1.5, 2.25};
    text.height = 2.5;
    text.rotation = 0.5;
    text.content = "Plan \xC3\xA9";
    text.style = "Standard";
    InsertGeom ins;
    ins.block = "Door";
    ins.position = {5, 6};
    ins.scale = {2, 3};
    ins.rotation = 0.25;
    Entity red = dxfwEntity(LineGeom{{1.125, -3.5}, {7.0625, 2.03125}}, "Walls");
    red.color = ColorRef::aci(1);
    Entity rgb = dxfwEntity(CircleGeom{{5, 5}, 2.5});
    rgb.color = ColorRef::rgb(255, 128, 0);
    TextGeom multi = text;
    multi.content = "two\nlines";
    multi.width = 40;
    multi.halign = HAlign::center;
    multi.valign = VAlign::top;
    HatchGeom hatch;
    hatch.loops = {{{{0, 0}, 0.5}, {{10, 0}, 0}, {{10, 10}, 0}}};
    hatch.pattern = "ANSI31";
    hatch.scale = 2;
    hatch.angle = 0.5;
    const std::vector<Entity> written = {
        red, rgb, dxfwEntity(Vec2{3, 4}), dxfwEntity(ArcGeom{{10, 10}, 4, 0.25, 1.5}),
        dxfwEntity(EllipseGeom{{1, 1}, {4, 2}, 0.5, 0.5, 2.5}), dxfwEntity(poly), dxfwEntity(spline), dxfwEntity(text),
        dxfwEntity(ins), dxfwEntity(multi), dxfwEntity(hatch), dxfwEntity(dxfwDim(DimKind::aligned, {{0, 0}, {30, 40}, {22, 46}}))};  // the line point as DXF keeps it: square off the second point
    ZorvaDocument doc = dxfwDocWith(written);
    Layer walls;
    walls.name = "Walls";
    walls.color = RGBA(1, 0, 0, 1);
    walls.linetype = "Continuous";
    walls.visible = walls.plot = true;
    doc.layers.mut().push_back(walls);
    Block door{"Door", {1, 2}, {dxfwEntity(LineGeom{{0, 0}, {9, 0}})}, ""};
    doc.blocks.mut()["Door"] = door;

    const ZorvaDocument back = DXFReader::read(DXFWriter::write(doc));
    ASSERT_EQ(back.entities.size(), written.size());
    for (std::size_t i = 0; i < written.size(); ++i) {
        const Entity& a = written[i];
        const Entity& b = back.entities[i];
        SCOPED_TRACE(a.typeName());
        EXPECT_EQ(a.geometry.kind(), b.geometry.kind());
        EXPECT_EQ(a.layer, b.layer);
        EXPECT_EQ(a.color, b.color);
        const std::string ja = Json::write(toJson(a.geometry));
        const std::string jb = Json::write(toJson(b.geometry));
        // Numbers agree to 1e-9: the JSON texts match after rounding to 9 places.
        auto rounded = [](const Geometry& g) {
            std::string out;
            const std::string text = Json::write(toJson(g));
            for (std::size_t k = 0; k < text.size();) {
                if (std::isdigit(static_cast<unsigned char>(text[k])) || text[k] == '-') {
                    std::size_t end = k;
                    while (end < text.size() && (std::isdigit(static_cast<unsigned char>(text[end])) || text[end] == '.' ||
                                                 text[end] == '-' || text[end] == 'e' || text[end] == '+'))
                        ++end;
                    out += fmt(std::stod(text.substr(k, end - k)), 9);
                    k = end;
                } else {
                    out += text[k++];
                }
            }
            return out;
        };
        EXPECT_EQ(rounded(a.geometry), rounded(b.geometry)) << ja << "\n" << jb;
    }
    ASSERT_TRUE(back.blocks->count("Door"));
    EXPECT_EQ(back.blocks->at("Door").basePoint, (Vec2{1, 2}));
}

// A plan with every kind the writer has records for, on several layers,
// with a block, attributes, a layout and hostile names.
ZorvaDocument dxfwSamplePlan() {
    PolylineGeom poly;
    poly.vertices = {{{0, 0}, 0.25}, {{4000, 0}, 0}, {{4000, 3000}, 0}, {{0, 3000}, 0}};
    poly.closed = true;
    SplineGeom spline;
    spline.fitPoints = {{0, 0}, {100, 200}, {300, 200}, {400, 0}};
    TextGeom label;
    label.position = {100, 100};
    label.height = 250;
    label.content = "Living room \xC2\xB2";
    TextGeom note = label;
    note.content = "Two\nlines {braced}";
    note.width = 2000;
    note.halign = HAlign::center;
    note.valign = VAlign::middle;
    TextGeom tag;
    tag.position = {0, 100};
    tag.height = 25;
    Entity attdef = dxfwEntity(tag);
    attdef.props = {{"attdef", "room no"}, {"prompt", "Number?"}};
    InsertGeom ins;
    ins.block = "Door/Leaf";
    ins.position = {500, 0};
    ins.attributes = {{"room no", "12"}, {"other", "x\ny"}};
    LeaderGeom leader;
    leader.points = {{0, 0}, {100, 100}, {200, 100}};
    leader.text = "See note";
    leader.textHeight = 50;
    TableGeom table;
    table.origin = {0, -100};
    table.columnWidths = {100, 200};
    table.rowHeight = 40;
    table.textHeight = 10;
    table.cells = {{"a", "b"}, {"", "d"}};
    ImageGeom image;
    image.path = "photo.png";
    image.size = {100, 50};
    image.rotation = 0.3;
    SolidGeom box;
    box.size = {1000, 500, 300};
    HatchGeom hatch;
    hatch.loops = {{{{0, 0}, 0.5}, {{100, 0}}, {{100, 100}}}, {{{10, 10}}, {{20, 10}}, {{20, 20}}}};
    hatch.pattern = "ANSI32";
    hatch.scale = 2;
    hatch.angle = 0.2;
    HatchGeom fill;
    fill.loops = {{{{0, 0}}, {{5, 0}}, {{5, 5}}}};
    std::vector<Entity> dims;
    for (DimKind kind : {DimKind::linear, DimKind::aligned, DimKind::angular, DimKind::radius, DimKind::diameter,
                         DimKind::ordinate, DimKind::arcLength})
        dims.push_back(dxfwEntity(dxfwDim(kind, {{0, 0}, {1000, 0}, {500, 300}, {400, 400}})));
    Entity wall = dxfwEntity(poly, "A-WALL");
    wall.color = ColorRef::rgb(200, 10, 10);
    wall.lineweight = 0.5;
    wall.linetype = "Dashed";
    wall.props = {{"note", "outer"}, {"transparency", "30"}, {"xdata:OTHERAPP", "1000=a\x1e" "1070=3"}};
    ZorvaDocument doc = dxfwDocWith({wall, dxfwEntity(LineGeom{{0, 0}, {4000, 3000}}, "A;bad"),
                                     dxfwEntity(ArcGeom{{2000, 1500}, 500, 0, 2}), dxfwEntity(CircleGeom{{1, 2}, 3}),
                                     dxfwEntity(EllipseGeom{{0, 0}, {10, 0}, 2, 0, 1}), dxfwEntity(spline),
                                     dxfwEntity(label), dxfwEntity(note), dxfwEntity(ins), dxfwEntity(leader),
                                     dxfwEntity(table), dxfwEntity(image), dxfwEntity(box), dxfwEntity(hatch),
                                     dxfwEntity(fill), dxfwEntity(Vec2{5, 5})});
    for (Entity& d : dims) {
        d.id = doc.nextID++;
        doc.entities.push_back(d);
    }
    BIMElement wall3d;
    wall3d.id = doc.nextID++;
    wall3d.level = doc.currentLevel;
    wall3d.layer = "A-WALL";
    WallGeom wg;
    wg.start = {0, 5000};
    wg.end = {4000, 6000};
    wg.thickness = 200;
    wg.height = 2500;
    wall3d.geometry = BIMGeometry(wg);
    doc.elements.push_back(wall3d);
    for (const char* name : {"A-WALL", "A;bad"}) {
        Layer layer;
        layer.name = name;
        layer.color = RGBA(0.2, 0.4, 0.6, 1);
        layer.linetype = "Dashed";
        layer.lineweight = 0.35;
        layer.visible = layer.plot = true;
        layer.transparency = 20;
        doc.layers.mut().push_back(layer);
    }
    doc.blocks.mut()["Door/Leaf"] = Block{"Door/Leaf", {0, 0}, {dxfwEntity(LineGeom{{0, 0}, {900, 0}}), attdef}, ""};
    doc.blocks.mut()["*U3"] = Block{"*U3", {0, 0}, {dxfwEntity(CircleGeom{{0, 0}, 1})}, ""};
    Layout sheet;
    sheet.name = "Sheet 1";
    sheet.paper = {"A3", 420, 297};
    Viewport vp;
    vp.origin = {10, 10};
    vp.size = {200, 150};
    vp.viewCenter = {2000, 1500};
    vp.scale = 50;
    vp.level = 2;
    vp.title = "Ground floor";
    sheet.viewports = {vp};
    sheet.entities = {dxfwEntity(LineGeom{{0, 0}, {420, 297}})};
    sheet.titleBlock = {{"Title", "Plan"}};
    Layout second = sheet;
    second.name = "sheet 1";
    doc.layouts.mut() = {sheet, second};
    return doc;
}

class DxfWriterEzdxf : public ::testing::Test {
protected:
    void SetUp() override {
        if (std::system("/usr/bin/python3 -c 'import ezdxf' >/dev/null 2>&1") != 0)
            GTEST_SKIP() << "python3-ezdxf is not installed";
        dir_ = std::filesystem::temp_directory_path() / ("zorva-dxfw-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override {
        if (!dir_.empty()) std::filesystem::remove_all(dir_);
    }

    // Runs the audit script on the files; its JSON lines in `report`.
    bool audit(const std::vector<std::filesystem::path>& files, std::string& report) {
        std::string command = "/usr/bin/python3 '" + std::string(ZORVA_TEST_DATA) + "/../IO/dxf_audit.py'";
        for (const auto& f : files) command += " '" + f.string() + "'";
        const auto out = dir_ / "report.txt";
        const bool ok = testing::run(command + " > '" + out.string() + "' 2>&1");
        report = testing::text(testing::readFile(out));
        return ok;
    }

    std::filesystem::path dir_;
};

TEST_F(DxfWriterEzdxf, SamplePlanPassesTheAudit) {
    const ZorvaDocument doc = dxfwSamplePlan();
    const auto file = dir_ / "plan.dxf";
    testing::writeFile(file, testing::bytes(DXFWriter::write(doc)));
    std::string report;
    EXPECT_TRUE(audit({file}, report)) << report;
    const boost::json::value result = Json::parse(report.substr(0, report.find('\n')));
    std::vector<std::string> kinds;
    for (const auto& e : result.at("entities").as_array()) kinds.emplace_back(e.as_array()[0].as_string());
    const std::vector<std::string> expected = {
        "LWPOLYLINE", "LINE", "ARC", "CIRCLE", "ELLIPSE", "SPLINE", "TEXT", "MTEXT", "INSERT", "LEADER", "TEXT",
        "LINE", "LINE", "LINE", "LINE", "LINE", "LINE", "TEXT", "TEXT", "TEXT", "LWPOLYLINE"};
    ASSERT_GE(kinds.size(), expected.size());
    EXPECT_EQ(std::vector<std::string>(kinds.begin(), kinds.begin() + static_cast<std::ptrdiff_t>(expected.size())), expected);
    EXPECT_EQ(std::count(kinds.begin(), kinds.end(), "3DFACE"), 12);
    EXPECT_EQ(std::count(kinds.begin(), kinds.end(), "HATCH"), 3);  // two hatches and the wall's fill
    EXPECT_EQ(std::count(kinds.begin(), kinds.end(), "DIMENSION"), 6);
    EXPECT_EQ(result.at("entities").as_array()[1].as_array()[1].as_string(), "A_bad");
}

TEST(DxfWriterVersions, WordsStampsAndEscapes) {
    const std::pair<const char*, std::optional<DXFVersion>> words[] = {
        {"dxf r2010", DXFVersion::r2010}, {"DXF2010", DXFVersion::r2010}, {"2010", DXFVersion::r2010},
        {"ac1024", DXFVersion::r2010},    {"  dxf 12 ", DXFVersion::r12},  {"AC1032", DXFVersion::r2018},
        {"R2004", DXFVersion::r2004},     {"R14", std::nullopt},           {"AC1014", std::nullopt},
        {"2002", std::nullopt},           {"", std::nullopt}};
    for (const auto& [word, version] : words) EXPECT_EQ(DXFWriter::parseVersion(word), version) << word;

    const std::pair<const char*, const char*> escapes[] = {
        {"a\\U+00E9b", "a\xC3\xA9" "b"},
        {"\\U+D83D\\U+DE00", "\xF0\x9F\x98\x80"},
        {"\\U+D800x", "\\U+D800x"},    // a high surrogate alone stays
        {"\\U+DC00", "\\U+DC00"},      // so does a low one
        {"\\U+00E", "\\U+00E"},        // too few digits before the end
        {"\\U+000A\\U+000D\\U+0000", "\\U+000A\\U+000D\\U+0000"},  // control characters stay escaped
        {"\\U+\\U+00e9", "\\U+\xC3\xA9"}};
    for (const auto& [in, out] : escapes) EXPECT_EQ(DXFWriter::decodeUnicodeEscapes(in), out) << in;
}

TEST(DxfWriterVersions, LaterReleasesChangeOnlyTheStampAndTheText) {
    ZorvaDocument doc = dxfwDocWith({dxfwEntity(LineGeom{{0, 0}, {1, 1}}, "M\xC3\xBCller")});
    const std::string r2000 = DXFWriter::write(doc, DXFVersion::r2000);
    EXPECT_EQ(r2000, DXFWriter::write(doc));
    std::string r2004 = DXFWriter::write(doc, DXFVersion::r2004);
    const auto at = r2004.find("AC1018");
    ASSERT_NE(at, std::string::npos);
    r2004.replace(at, 6, "AC1015");
    EXPECT_EQ(r2004, r2000);
    const std::string r2010 = DXFWriter::write(doc, DXFVersion::r2010);
    EXPECT_NE(r2010.find("$ACADVER\n  1\nAC1024\n"), std::string::npos);
    EXPECT_NE(r2010.find("M\xC3\xBCller"), std::string::npos);
    EXPECT_EQ(r2010.find("\\U+"), std::string::npos);
}

TEST(DxfWriterR12, FrameTablesAndRecords) {
    const auto empty = dxfwGroups(DXFR12Writer::write(ZorvaDocument()));
    EXPECT_EQ(dxfwHeaderValues(empty, "$ACADVER"), std::vector<std::string>{"AC1009"});
    EXPECT_EQ(dxfwHeaderValues(empty, "$HANDLING"), std::vector<std::string>{"     0"});
    EXPECT_EQ(dxfwHeaderValues(empty, "$EXTMAX"), (std::vector<std::string>{"1000.0", "1000.0", "0.0"}));
    for (const auto& [code, value] : empty) EXPECT_NE(code, 5);

    TextGeom two;
    two.content = "a\nb";
    two.height = 2.5;
    two.valign = VAlign::middle;
    TextGeom tag;
    tag.height = 1;
    Entity attdef = dxfwEntity(tag);
    attdef.props = {{"attdef", "x\n  0\nLINE"}};
    Entity zero = dxfwEntity(CircleGeom{{0, 0}, 1});
    zero.color = ColorRef::aci(0);
    zero.props = {{"z", "300"}};
    Entity big = dxfwEntity(Vec2{0, 0});
    big.color = ColorRef::aci(300);
    ZorvaDocument doc = dxfwDocWith({dxfwEntity(two), attdef, zero, big});
    const std::string text = DXFR12Writer::write(doc);
    const auto groups = dxfwGroups(text);
    const auto texts = dxfwRecords(groups, "TEXT");
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(dxfwValues(texts[0], 20), std::vector<std::string>{"2.08375"});
    EXPECT_EQ(dxfwValues(texts[1], 20), std::vector<std::string>{"-2.08375"});
    EXPECT_EQ(dxfwValues(texts[0], 73), std::vector<std::string>{"     2"});
    // The tag cannot start a record of its own.
    EXPECT_TRUE(dxfwRecords(groups, "LINE").empty());
    const auto attdefs = dxfwRecords(groups, "ATTDEF");
    ASSERT_EQ(attdefs.size(), 1u);
    EXPECT_EQ(dxfwValues(attdefs[0], 1), std::vector<std::string>{"x   0 LINE"});
    const auto circle = dxfwRecords(groups, "CIRCLE").at(0);
    EXPECT_EQ(dxfwValues(circle, 62), std::vector<std::string>{"     1"});
    EXPECT_EQ(dxfwValues(circle, 30), std::vector<std::string>{"300.0"});
    EXPECT_EQ(dxfwValues(dxfwRecords(groups, "POINT").at(0), 62), std::vector<std::string>{"   255"});
}

TEST(DxfWriterR12, LevelsSelectElementsOnly) {
    ZorvaDocument doc = dxfwDocWith({dxfwEntity(LineGeom{{0, 0}, {1, 1}})});
    for (std::int64_t level : {2, 3}) {
        BIMElement wall;
        wall.id = doc.nextID++;
        wall.level = level;
        wall.layer = "0";
        WallGeom g;
        g.start = {0, static_cast<double>(level) * 1000};
        g.end = {4000, static_cast<double>(level) * 1000};
        g.thickness = 200;
        g.height = 2500;
        wall.geometry = BIMGeometry(g);
        doc.elements.push_back(wall);
    }
    auto count = [](const std::string& text) {
        const auto groups = dxfwGroups(text);
        return dxfwRecords(groups, "POLYLINE").size() + dxfwRecords(groups, "LINE").size() +
               dxfwRecords(groups, "SOLID").size();
    };
    const auto all = count(DXFR12Writer::write(doc));
    const auto two = count(DXFR12Writer::write(doc, std::set<std::int64_t>{2}));
    EXPECT_GT(two, 1u);        // the line and the wall of level 2
    EXPECT_GT(all, two);       // and the wall of level 3
    EXPECT_EQ(count(DXFR12Writer::write(doc, std::set<std::int64_t>{})), 1u);
    doc.currentLevel = 2;
    EXPECT_EQ(count(DXFWriter::write(doc, DXFVersion::r12)), two);
    EXPECT_EQ(count(DXFWriter::write(doc, DXFVersion::r12, DXFWriter::LevelFilter::all())), all);
}

TEST_F(DxfWriterEzdxf, EveryReleasePassesTheAuditAndReadsBack) {
    const ZorvaDocument doc = dxfwSamplePlan();
    std::vector<std::filesystem::path> files;
    for (DXFVersion version : DXFWriter::allVersions()) {
        const std::string text = DXFWriter::write(doc, version);
        files.push_back(dir_ / (std::string(enumName(version)) + ".dxf"));
        testing::writeFile(files.back(), testing::bytes(text));
        const ZorvaDocument back = DXFReader::read(text);
        EXPECT_GE(back.entities.size(), 14u) << enumName(version);
    }
    std::string report;
    EXPECT_TRUE(audit(files, report)) << report;
}

TEST(DxfWriterHatches, BoundaryPathsAndPatternLines) {
    auto hatchOf = [](std::vector<std::vector<PolyVertex>> loops, std::string pattern, double scale,
                      std::map<std::string, std::string> variables = {}) {
        HatchGeom h;
        h.loops = std::move(loops);
        h.pattern = std::move(pattern);
        h.scale = scale;
        ZorvaDocument doc = dxfwDocWith({dxfwEntity(h)});
        for (auto& [k, v] : variables) doc.variables.mut()[k] = v;
        const auto records = dxfwRecords(dxfwGroups(DXFWriter::write(doc)), "HATCH");
        return records.empty() ? DxfGroups{} : records[0];
    };
    const std::vector<PolyVertex> square = {{{0, 0}}, {{10, 0}}, {{10, 10}}, {{0, 10}}, {{0, 0}}};
    for (const char* name : {"solid", ""}) {
        const auto h = hatchOf({square}, name, 1);
        EXPECT_EQ(dxfwValues(h, 2), std::vector<std::string>{"SOLID"});
        EXPECT_EQ(dxfwValues(h, 70), std::vector<std::string>{"1"});
        EXPECT_TRUE(dxfwValues(h, 78).empty());
        EXPECT_EQ(dxfwValues(h, 93), std::vector<std::string>{"4"});
        EXPECT_TRUE(dxfwValues(h, 42).empty());
    }
    std::vector<PolyVertex> arc = {{{0, 0}, 1}, {{10, 0}}, {{10, 10}}};
    const auto bulged = hatchOf({arc, {{{1, 1}}, {{2, 2}}}, {{{5, 5}}}}, "ansi37", 2);
    EXPECT_EQ(dxfwValues(bulged, 91), std::vector<std::string>{"2"});  // the one-vertex loop is dropped
    EXPECT_EQ(dxfwValues(bulged, 92), (std::vector<std::string>{"3", "2"}));
    EXPECT_EQ(dxfwValues(bulged, 42).size(), 3u);
    EXPECT_EQ(dxfwValues(bulged, 2), std::vector<std::string>{"ANSI37"});
    EXPECT_EQ(dxfwValues(bulged, 53), (std::vector<std::string>{"45.0", "135.0"}));
    const auto dx = dxfwValues(bulged, 45), dy = dxfwValues(bulged, 46);
    ASSERT_EQ(dx.size(), 2u);
    EXPECT_NEAR(std::hypot(std::stod(dx[0]), std::stod(dy[0])), 6.35, 1e-9);
    EXPECT_NEAR(std::stod(dx[0]), -6.35 * std::sin(std::numbers::pi / 4), 1e-9);

    EXPECT_EQ(dxfwValues(hatchOf({square}, "LINE", 0), 41), std::vector<std::string>{"1.0"});
    const auto custom = hatchOf({square}, "mypat", 1, {{"HPPAT:MYPAT", "*MYPAT, mine\n30, 0,0, 0,5, 2,-1\n"}});
    EXPECT_EQ(dxfwValues(custom, 53), std::vector<std::string>{"30.0"});
    EXPECT_EQ(dxfwValues(custom, 49), (std::vector<std::string>{"2.0", "-1.0"}));
    const auto nameOnly = hatchOf({square}, "nosuchpat", 1, {{"HPPAT:NOSUCHPAT", "*NOSUCHPAT, only a name"}});
    EXPECT_EQ(dxfwValues(nameOnly, 2), std::vector<std::string>{"NOSUCHPAT"});
    EXPECT_EQ(dxfwValues(nameOnly, 53), std::vector<std::string>{"45.0"});
    EXPECT_TRUE(hatchOf({{{{0, 0}}}}, "SOLID", 1).empty());
}

TEST(DxfWriterDimensions, RecordsAndTheirBlocks) {
    DimensionGeom over = dxfwDim(DimKind::linear, {{0, 0}, {100, 0}, {50, 20}});
    over.textOverride = "<> max";
    ZorvaDocument doc = dxfwDocWith({
        dxfwEntity(over),
        dxfwEntity(dxfwDim(DimKind::linear, {{0, 0}, {0, 100}, {30, 150}})),
        dxfwEntity(dxfwDim(DimKind::aligned, {{5, 5}, {5, 5}, {9, 9}})),
        dxfwEntity(dxfwDim(DimKind::ordinate, {{10, 20}, {30, 40}}, 0.0)),
        dxfwEntity(dxfwDim(DimKind::ordinate, {{10, 20}, {30, 40}})),
        dxfwEntity(dxfwDim(DimKind::diameter, {{0, 0}, {10, 0}})),
        dxfwEntity(dxfwDim(DimKind::arcLength, {{0, 0}, {10, 0}, {0, 10}})),
    });
    DXFWriter::Writer writer(doc);
    const auto groups = dxfwGroups(writer.run(std::nullopt));
    const auto dims = dxfwRecords(groups, "DIMENSION");
    ASSERT_EQ(dims.size(), 6u);
    EXPECT_EQ(dxfwValues(dims[0], 70), std::vector<std::string>{"32"});
    EXPECT_EQ(dxfwValues(dims[0], 50), std::vector<std::string>{"0.0"});
    EXPECT_EQ(dxfwValues(dims[0], 10), std::vector<std::string>{"100.0"});
    EXPECT_EQ(dxfwValues(dims[0], 20), std::vector<std::string>{"20.0"});
    EXPECT_EQ(dxfwValues(dims[0], 1), std::vector<std::string>{"<> max"});
    EXPECT_EQ(dxfwValues(dims[0], 2), std::vector<std::string>{writer.dimBlocks[0].name});
    EXPECT_EQ(dxfwValues(dims[1], 50), std::vector<std::string>{"90.0"});
    EXPECT_EQ(dxfwValues(dims[2], 10), std::vector<std::string>{"9.0"});
    EXPECT_EQ(dxfwValues(dims[3], 70), std::vector<std::string>{"102"});
    EXPECT_EQ(dxfwValues(dims[4], 70), std::vector<std::string>{"38"});
    EXPECT_EQ(dxfwValues(dims[5], 10), std::vector<std::string>{"-10.0"});
    EXPECT_EQ(dxfwValues(dims[5], 15), std::vector<std::string>{"10.0"});
    EXPECT_EQ(dxfwValues(dims[5], 40), std::vector<std::string>{"0.0"});
    // The arc length is a plain insert of its block.
    const auto inserts = dxfwRecords(groups, "INSERT");
    ASSERT_EQ(inserts.size(), 1u);
    EXPECT_EQ(dxfwValues(inserts[0], 2), std::vector<std::string>{writer.dimBlocks[6].name});
    // The first block's text shows the measurement behind the override.
    const std::string measured = DimensionRenderer::formatted(over, doc.dimStyle("Standard"));
    std::vector<std::string> texts;
    for (const auto& m : dxfwRecords(groups, "MTEXT")) texts.push_back(dxfwValues(m, 1).at(0));
    ASSERT_FALSE(texts.empty());
    EXPECT_EQ(texts[0], measured + " max");
    EXPECT_FALSE(dxfwRecords(groups, "SOLID").empty());
}

TEST(DxfWriterElements, PlanSymbolsOfTheChosenLevels) {
    ZorvaDocument doc = dxfwDocWith({dxfwEntity(LineGeom{{0, 0}, {1, 1}})});
    for (std::int64_t level : {2, 3}) {
        BIMElement wall;
        wall.id = doc.nextID++;
        wall.level = level;
        wall.layer = "0";
        WallGeom g;
        g.start = {0, static_cast<double>(level) * 1000};
        g.end = {4000, static_cast<double>(level) * 1000};
        g.thickness = 200;
        g.height = 2500;
        wall.geometry = BIMGeometry(g);
        doc.elements.push_back(wall);
    }
    auto count = [](const std::string& text) {
        const auto groups = dxfwGroups(text);
        return dxfwRecords(groups, "LWPOLYLINE").size() + dxfwRecords(groups, "HATCH").size();
    };
    doc.currentLevel = 2;
    const auto current = count(DXFWriter::write(doc));
    const auto all = count(DXFWriter::write(doc, DXFWriter::LevelFilter::all()));
    EXPECT_GT(current, 0u);
    EXPECT_GT(all, current);
    EXPECT_EQ(count(DXFWriter::write(doc, DXFWriter::LevelFilter::only({3}))), all - current);
    EXPECT_EQ(count(DXFWriter::write(doc, DXFWriter::LevelFilter::only({}))), 0u);
    // Drafting entities are written whatever the filter.
    EXPECT_EQ(dxfwRecords(dxfwGroups(DXFWriter::write(doc, DXFWriter::LevelFilter::only({}))), "LINE").size(), 1u);
}

TEST_F(DxfWriterEzdxf, DocumentWriterAndReleaseRowsSaveFiles) {
    DXFWriter::registerExport();
    // The rows are process-wide: leave them as the bare table has them for
    // the dispatch tests that run in the same program.
    struct RowsReset {
        ~RowsReset() {
            DocumentIO::registerWriter("dxf", nullptr);
            for (const char* word : {"dxf12", "r12", "dxf2004", "dxf2007", "dxf2010", "dxf2013", "dxf2018"})
                FileImport::registerExporter(word, nullptr);
        }
    } reset;
    const ZorvaDocument doc = dxfwDocWith({dxfwEntity(LineGeom{{0, 0}, {3, 4}})});
    DocumentIO::write(doc, dir_ / "plan.dxf");
    EXPECT_TRUE(FileImport::exportDocument(doc, dir_ / "old.dxf", "dxf12"));
    EXPECT_TRUE(FileImport::exportDocument(doc, dir_ / "new.dxf", "dxf2018"));
    EXPECT_NE(testing::text(testing::readFile(dir_ / "old.dxf")).find("AC1009"), std::string::npos);
    EXPECT_NE(testing::text(testing::readFile(dir_ / "new.dxf")).find("AC1032"), std::string::npos);
    EXPECT_EQ(DXFReader::read(testing::text(testing::readFile(dir_ / "plan.dxf"))).entities.size(), 1u);
    std::string report;
    EXPECT_TRUE(audit({dir_ / "plan.dxf", dir_ / "old.dxf", dir_ / "new.dxf"}, report)) << report;
}

TEST(DxfWriterElements, WallOutlines) {
    WallGeom wall;
    wall.end = {1000, 0};
    wall.thickness = 200;
    EXPECT_EQ(DXFWriter::wallOutline(wall), (std::vector<Vec2>{{0, 100}, {1000, 100}, {1000, -100}, {0, -100}}));
    WallGeom point = wall;
    point.end = {0, 0};
    EXPECT_EQ(DXFWriter::wallOutline(point), (std::vector<Vec2>{{0, 0}, {0, 0}, {0, 0}, {0, 0}}));
    WallGeom curved = wall;
    curved.end = {100, 0};
    curved.bulge = 1;  // a half circle of radius 50, thinner than the wall
    const auto outline = DXFWriter::wallOutline(curved);
    ASSERT_GE(outline.size(), 6u);
    EXPECT_NEAR(outline.back().x, 50, 1e-9);  // the inner arc collapses onto the centre
    EXPECT_NEAR(outline.back().y, 0, 1e-9);
}

}  // namespace
}  // namespace zorva
