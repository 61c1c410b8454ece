// Entity records to entities: the kind conversion, the common properties,
// polylines, 3D faces, inserts, attribute definitions and viewports.

#include "engine/IO/DxfReader.h"
#include "engine/Math/Vector.h"
#include "engine/Model/Solid.h"
#include "tests/IO/DxfTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace zorva {
namespace {

using testing::convertOne;
using testing::DxfPairs;
using testing::DxfRecordFixture;
using testing::readEntities;

Entity commonOf(const std::string& type, const DxfPairs& pairs) {
    DXFReader::Reader reader;
    DxfRecordFixture f(type, pairs);
    return reader.common(f.record, Geometry(Vec2{}));
}

template <class T>
T only(const std::vector<Geometry>& g) {
    EXPECT_EQ(g.size(), 1u);
    return g.empty() || !g[0].as<T>() ? T{} : *g[0].as<T>();
}

TEST(DxfEntities, RequiredGroupsAndUnknownKinds) {
    EXPECT_TRUE(convertOne("LINE", {{10, "0"}, {20, "0"}}).empty());
    EXPECT_TRUE(convertOne("CIRCLE", {{10, "0"}, {40, "0"}}).empty());
    EXPECT_TRUE(convertOne("ARC", {{10, "0"}}).empty());
    EXPECT_TRUE(convertOne("XLINE", {{10, "0"}, {11, "0"}, {21, "0"}}).empty());
    EXPECT_TRUE(convertOne("REGION", {{10, "0"}}).empty());
    EXPECT_TRUE(convertOne("SEQEND", {}).empty());
    EXPECT_TRUE(convertOne("TEXT", {{1, ""}}).empty());
    EXPECT_EQ(convertOne("TEXT", {{1, "  "}}).size(), 1u);
    EXPECT_TRUE(convertOne("MTEXT", {{1, "\\P"}}).empty());
}

TEST(DxfEntities, ArcsEllipsesAndTheMirrorRule) {
    const ArcGeom arc = only<ArcGeom>(convertOne("ARC", {{10, "1"}, {20, "2"}, {40, "3"}, {50, "350"}, {51, "10"}}));
    EXPECT_NEAR(arc.start, 350 * kPi / 180, 1e-12);
    EXPECT_NEAR(arc.end, 10 * kPi / 180, 1e-12);
    const ArcGeom mirrored =
        only<ArcGeom>(convertOne("ARC", {{10, "1"}, {20, "2"}, {40, "3"}, {50, "350"}, {51, "10"}, {230, "-1"}}));
    EXPECT_EQ(mirrored.center, (Vec2{-1, 2}));
    EXPECT_NEAR(mirrored.start, kPi - 10 * kPi / 180, 1e-12);
    EXPECT_NEAR(mirrored.end, 3 * kPi - 350 * kPi / 180, 1e-12);
    EXPECT_EQ(only<ArcGeom>(convertOne("ARC", {{10, "0"}, {40, "1"}})).end, 0);

    const auto ellipse = [](const DxfPairs& extra) {
        DxfPairs pairs = {{10, "0"}, {11, "2"}, {21, "0"}};
        pairs.insert(pairs.end(), extra.begin(), extra.end());
        return only<EllipseGeom>(convertOne("ELLIPSE", pairs));
    };
    EXPECT_EQ(ellipse({{41, "0"}, {42, "6.2831853"}}).end, 2 * kPi);
    EXPECT_EQ(ellipse({{41, "1"}, {42, "1"}}).start, 0);
    const EllipseGeom flipped = ellipse({{230, "-1"}, {41, "0.5"}, {42, "1.5"}});
    EXPECT_NEAR(flipped.start, 2 * kPi - 1.5, 1e-12);
    EXPECT_NEAR(flipped.end, 2 * kPi - 0.5, 1e-12);
    EXPECT_EQ(only<CircleGeom>(convertOne("CIRCLE", {{10, "4"}, {20, "1"}, {40, "2"}, {230, "-1"}})).center,
              (Vec2{-4, 1}));
}

TEST(DxfEntities, Splines) {
    const DxfPairs three = {{10, "0"}, {20, "0"}, {10, "1"}, {20, "1"}, {10, "2"}, {20, "0"}};
    auto with = [&](const DxfPairs& extra) {
        DxfPairs p = three;
        p.insert(p.end(), extra.begin(), extra.end());
        return only<SplineGeom>(convertOne("SPLINE", p));
    };
    EXPECT_FALSE(with({{41, "1.0"}, {41, "1.0"}, {41, "1.0"}}).weights);
    EXPECT_EQ(with({{41, "1"}, {41, "2"}, {41, "1"}}).weights, (std::vector<double>{1, 2, 1}));
    EXPECT_FALSE(with({{41, "1"}, {41, "2"}}).weights);
    EXPECT_EQ(with({{71, "2"}, {70, "1"}}).degree, 2);
    const SplineGeom fit = only<SplineGeom>(convertOne("SPLINE", {{11, "0"}, {21, "0"}, {11, "5"}, {21, "5"}}));
    EXPECT_TRUE(fit.controlPoints.empty());
    EXPECT_EQ(fit.fitPoints.size(), 2u);
}

TEST(DxfEntities, TextAlignmentAndMText) {
    const TextGeom diameter = only<TextGeom>(convertOne("TEXT", {{1, "%%c50"}, {10, "1"}, {20, "2"}}));
    EXPECT_EQ(diameter.content, "\u230050");
    EXPECT_EQ(diameter.height, 2.5);
    EXPECT_EQ(diameter.style, "Standard");
    const TextGeom centred = only<TextGeom>(convertOne("TEXT", {{1, "x"}, {10, "1"}, {20, "2"}, {72, "1"}}));
    EXPECT_EQ(centred.position, (Vec2{1, 2}));
    EXPECT_EQ(centred.halign, HAlign::center);
    EXPECT_EQ(centred.valign, VAlign::baseline);
    const TextGeom fitted = only<TextGeom>(
        convertOne("TEXT", {{1, "x"}, {10, "0"}, {20, "0"}, {11, "0"}, {21, "10"}, {72, "5"}, {50, "45"}}));
    EXPECT_NEAR(fitted.rotation, kPi / 2, 1e-12);
    const TextGeom middle = only<TextGeom>(convertOne("TEXT", {{1, "x"}, {10, "0"}, {11, "3"}, {21, "4"}, {72, "4"}, {73, "3"}}));
    EXPECT_EQ(middle.position, (Vec2{3, 4}));
    EXPECT_EQ(middle.valign, VAlign::middle);
    const TextGeom mirrored = only<TextGeom>(convertOne("TEXT", {{1, "x"}, {10, "5"}, {20, "1"}, {230, "-1"}}));
    EXPECT_EQ(mirrored.position, (Vec2{-5, 1}));
    EXPECT_NEAR(mirrored.rotation, kPi, 1e-12);

    for (const auto& [attach, h, v] : {std::tuple{"0", HAlign::left, VAlign::top}, {"-3", HAlign::left, VAlign::top},
                                       {"5", HAlign::center, VAlign::middle}, {"12", HAlign::right, VAlign::bottom}}) {
        const TextGeom t = only<TextGeom>(convertOne("MTEXT", {{1, "A"}, {71, attach}}));
        EXPECT_EQ(t.halign, h) << attach;
        EXPECT_EQ(t.valign, v) << attach;
    }
    const TextGeom m = only<TextGeom>(
        convertOne("MTEXT", {{3, "{\\fArial;Hel"}, {1, "lo}\\PWorld"}, {11, "0"}, {21, "1"}, {41, "-3"}}));
    EXPECT_EQ(m.content, "Hello\nWorld");
    EXPECT_NEAR(m.rotation, kPi / 2, 1e-12);
    EXPECT_EQ(m.width, 0);
}

TEST(DxfEntities, OutlinesLeadersLinesAndImages) {
    auto vertices = [](const std::vector<Geometry>& g) {
        std::vector<Vec2> out;
        for (const auto& v : only<PolylineGeom>(g).vertices) out.push_back(v.p);
        return out;
    };
    EXPECT_EQ(vertices(convertOne("TRACE", {{10, "0"}, {11, "1"}, {12, "0"}, {22, "1"}, {13, "1"}, {23, "1"}})),
              (std::vector<Vec2>{{0, 0}, {1, 0}, {1, 1}, {0, 1}}));
    EXPECT_EQ(vertices(convertOne("SOLID", {{10, "0"}, {11, "1"}, {12, "0"}, {22, "1"}})).size(), 3u);
    EXPECT_EQ(vertices(convertOne("3DFACE", {{10, "0"}, {11, "1"}, {12, "1"}, {22, "1"}, {13, "1"}, {23, "1"}})).size(), 3u);
    const LineGeom ray = only<LineGeom>(convertOne("RAY", {{10, "1"}, {20, "1"}, {11, "0"}, {21, "2"}}));
    EXPECT_EQ(ray.b, (Vec2{1, 1 + 1e6}));
    const LineGeom xline = only<LineGeom>(convertOne("XLINE", {{10, "0"}, {11, "3"}, {21, "0"}}));
    EXPECT_EQ(xline.a, (Vec2{-1e6, 0}));
    EXPECT_TRUE(convertOne("LEADER", {{10, "0"}, {20, "0"}}).empty());
    EXPECT_EQ(only<LeaderGeom>(convertOne("LEADER", {{10, "0"}, {20, "0"}, {10, "5"}, {20, "5"}})).textHeight, 2.5);

    const ImageGeom image = only<ImageGeom>(
        convertOne("IMAGE", {{10, "0"}, {11, "0.5"}, {21, "0"}, {12, "0"}, {22, "0.5"}, {13, "640"}, {23, "480"}}));
    EXPECT_EQ(image.size, (Vec2{320, 240}));
    EXPECT_EQ(image.rotation, 0);
    EXPECT_EQ(image.path, "");
    EXPECT_NEAR(only<ImageGeom>(convertOne("IMAGE", {{10, "0"}, {11, "0"}, {21, "0.5"}, {12, "-0.5"}, {22, "0"}})).rotation,
                kPi / 2, 1e-12);
    EXPECT_EQ(vertices(convertOne("WIPEOUT", {{10, "0"}, {11, "10"}, {21, "0"}, {12, "0"}, {22, "10"}, {13, "1"},
                                              {23, "1"}, {14, "-0.5"}, {24, "-0.5"}, {14, "0.5"}, {24, "0.5"}})),
              (std::vector<Vec2>{{0, 10}, {10, 10}, {10, 0}, {0, 0}}));
}

TEST(DxfEntities, CommonProperties) {
    const Entity plain = commonOf("POINT", {});
    EXPECT_EQ(plain.layer, "0");
    EXPECT_EQ(plain.color, ColorRef::byLayer());
    EXPECT_FALSE(plain.linetype || plain.lineweight);
    EXPECT_TRUE(plain.props.empty());
    EXPECT_EQ(commonOf("LINE", {{60, "1"}}), plain);

    EXPECT_EQ(commonOf("LINE", {{62, "300"}}).color, ColorRef::aci(255));
    EXPECT_EQ(commonOf("LINE", {{62, "-5"}}).color, ColorRef::byLayer());
    EXPECT_EQ(commonOf("LINE", {{62, "0"}}).color, ColorRef::byBlock());
    EXPECT_EQ(commonOf("LINE", {{62, "3"}, {420, "16711680"}}).color, ColorRef::rgb(255, 0, 0));
    EXPECT_EQ(commonOf("LINE", {{6, " continuous "}}).linetype, "Continuous");
    EXPECT_EQ(commonOf("LINE", {{6, "bYlAyEr"}}).linetype, std::nullopt);
    EXPECT_EQ(commonOf("LINE", {{6, "byblock"}}).linetype, "ByBlock");
    EXPECT_EQ(commonOf("LINE", {{6, "DASHED"}}).linetype, "DASHED");
    EXPECT_EQ(commonOf("LINE", {{370, "0"}}).lineweight, 0.0);
    EXPECT_EQ(commonOf("LINE", {{370, "-1"}}).lineweight, std::nullopt);
    EXPECT_EQ(commonOf("LINE", {{370, "-3"}}).lineweight, std::nullopt);
    EXPECT_EQ(commonOf("LINE", {{370, "-2"}}).lineweight, -2.0);
    EXPECT_EQ(commonOf("LINE", {{8, " %%c\\U+00E9 "}}).layer, "\u2300\u00E9");

    EXPECT_EQ(commonOf("CIRCLE", {{30, "5"}, {230, "-1"}}).props.at("elevation"), "-5");
    EXPECT_FALSE(commonOf("CIRCLE", {{30, "1e-13"}}).props.contains("elevation"));
    EXPECT_EQ(commonOf("LINE", {{30, "10"}, {31, "10"}}).props.at("elevation"), "10");
    EXPECT_FALSE(commonOf("LINE", {{30, "10"}, {31, "12"}}).props.contains("elevation"));
    const Entity point = commonOf("POINT", {{30, "2.5"}});
    EXPECT_EQ(point.props.at("z"), "2.5");
    EXPECT_FALSE(point.props.contains("elevation"));
    EXPECT_EQ(commonOf("LINE", {{440, "33554559"}}).props.at("transparency"), "50");
    EXPECT_FALSE(commonOf("LINE", {{440, "127"}}).props.contains("transparency"));
    const Entity handle = commonOf("LINE", {{5, " 2F "}, {1001, "VELQUARA_ZORVA"}, {1000, "dxfHandle=9"}, {1000, "phase=New"}});
    EXPECT_EQ(handle.props.at("dxfHandle"), "2F");
    EXPECT_EQ(handle.props.at("phase"), "New");
    EXPECT_EQ(commonOf("WIPEOUT", {}).props.at("wipeout"), "1");
}

TEST(DxfEntities, MTextProps) {
    const Entity coded = commonOf("MTEXT", {{1, "{\\fArial|b1;Hi} there"}, {90, "1"}, {63, "5"}, {45, "1.25"}});
    EXPECT_EQ(coded.props.at("mtext"), "{\\fArial|b1;Hi} there");
    EXPECT_EQ(coded.props.at("font"), "Arial");
    EXPECT_EQ(coded.props.at("bold"), "1");
    EXPECT_EQ(coded.props.at("textMask"), "1.25");
    EXPECT_EQ(coded.props.at("maskColor"), "5");
    const Entity plain = commonOf("MTEXT", {{1, "plain"}});
    EXPECT_TRUE(plain.props.empty());
    const Entity late = commonOf("MTEXT", {{1, "word \\Lunder"}});
    EXPECT_TRUE(late.props.contains("mtext"));
    EXPECT_FALSE(late.props.contains("underline"));
    EXPECT_EQ(commonOf("MTEXT", {{1, "\\C1;red"}}).color, ColorRef::aci(1));
    EXPECT_EQ(commonOf("MTEXT", {{1, "\\C1;red"}, {62, "3"}}).color, ColorRef::aci(3));
    const Entity columns = commonOf("MTEXT", {{1, "x"}, {75, "1"}, {76, "2"}, {48, "50"}, {49, "5"}, {46, "80"}});
    EXPECT_EQ(columns.props.at("textColumns"), "2,5,0");
}

TEST(DxfEntities, Polylines) {
    auto lw = [](const DxfPairs& p) { return only<PolylineGeom>(convertOne("LWPOLYLINE", p)); };
    const DxfPairs two = {{20, "9"}, {10, "0"}, {20, "0"}, {42, "1"}, {10, "5"}, {20, "0"}, {42, "0.5"}};
    EXPECT_EQ(lw(two).vertices.back().bulge, 0);
    EXPECT_EQ(lw(two).vertices.front().p, (Vec2{0, 0}));
    DxfPairs closed = two;
    closed.push_back({70, "1"});
    EXPECT_EQ(lw(closed).vertices.back().bulge, 0.5);
    const PolylineGeom mirrored = lw({{230, "-1"}, {10, "1"}, {20, "2"}, {42, "0.5"}, {10, "3"}, {20, "4"}, {70, "1"}});
    EXPECT_EQ(mirrored.vertices[0], (PolyVertex{{-1, 2}, -0.5}));
    EXPECT_EQ(mirrored.vertices[1].p, (Vec2{-3, 4}));
    EXPECT_TRUE(convertOne("LWPOLYLINE", {{70, "1"}}).empty());

    const auto vertex = [](const std::string& x, const std::string& y, const std::string& z, const std::string& flags) {
        return DxfPairs{{0, "VERTEX"}, {10, x}, {20, y}, {30, z}, {70, flags}};
    };
    auto file = [&](DxfPairs head, std::vector<DxfPairs> vertices, bool seqend = true) {
        DxfPairs body = head;
        for (auto& v : vertices) body.insert(body.end(), v.begin(), v.end());
        if (seqend) body.push_back({0, "SEQEND"});
        body.insert(body.end(), {{0, "POINT"}, {10, "7"}});
        return readEntities(body);
    };
    const ZorvaDocument face = file({{0, "POLYLINE"}, {70, "64"}},
                                    {vertex("0", "0", "0", "192"), vertex("1", "0", "0", "192"), vertex("1", "1", "1", "192"),
                                     vertex("0", "1", "1", "192"),
                                     {{0, "VERTEX"}, {70, "128"}, {71, "1"}, {72, "2"}, {73, "-3"}, {74, "4"}},
                                     {{0, "VERTEX"}, {70, "128"}, {71, "1"}, {72, "2"}, {73, "0"}},
                                     {{0, "VERTEX"}, {70, "128"}, {71, "1"}, {72, "2"}, {73, "9"}}});
    ASSERT_EQ(face.entities.size(), 2u);
    const auto* mesh = face.entities[0].geometry.as<SolidGeom>();
    ASSERT_TRUE(mesh);
    EXPECT_EQ(mesh->meshTriangles, (std::vector<std::int64_t>{0, 1, 2, 0, 2, 3}));

    const ZorvaDocument threeD = file({{0, "POLYLINE"}, {70, "8"}, {230, "-1"}},
                                      {vertex("1", "0", "0", "32"), vertex("2", "0", "1.5", "32"), vertex("3", "0", "2", "32")});
    EXPECT_EQ(threeD.entities[0].props.at("vertexZ"), "0,1.5,2");
    EXPECT_EQ(threeD.entities[0].geometry.as<PolylineGeom>()->vertices[0].p, (Vec2{1, 0}));  // never mirrored
    const ZorvaDocument level = file({{0, "POLYLINE"}, {70, "8"}}, {vertex("1", "0", "3", "32"), vertex("2", "0", "3", "32")});
    EXPECT_EQ(level.entities[0].props.at("elevation"), "3");
    const ZorvaDocument flat2d = file({{0, "POLYLINE"}, {30, "12"}, {230, "-1"}},
                                      {vertex("1", "0", "0", "0"), vertex("2", "0", "0", "16"), vertex("3", "0", "0", "1")},
                                      false);
    ASSERT_EQ(flat2d.entities.size(), 2u);  // no SEQEND: the POINT after is read normally
    EXPECT_EQ(flat2d.entities[0].props.at("elevation"), "-12");
    EXPECT_EQ(flat2d.entities[0].geometry.as<PolylineGeom>()->vertices.size(), 2u);  // the frame vertex is skipped
    EXPECT_EQ(file({{0, "POLYLINE"}, {70, "16"}}, {{{0, "VERTEX"}, {70, "64"}}}).entities.size(), 1u);
    EXPECT_EQ(file({{0, "POLYLINE"}}, {}).entities.size(), 1u);
}

TEST(DxfEntities, FaceRunsInsertsAndAttributes) {
    const auto face = [](const std::string& layer, const std::string& z, const DxfPairs& extra = {}) {
        DxfPairs f = {{0, "3DFACE"}, {8, layer}, {10, "0"}, {20, "0"}, {30, "0"}, {11, "1"}, {21, "0"}, {31, z},
                      {12, "1"}, {22, "1"}, {32, "0"}};
        f.insert(f.end(), extra.begin(), extra.end());
        return f;
    };
    DxfPairs body;
    for (const auto& f : {face("A", "5"), face("A", "5"), face("A", "0"), face("B", "5"), face("B", "5", {{62, "1"}}),
                          face("C", "1e-10"), face("D", "2", {{67, "0"}})})
        body.insert(body.end(), f.begin(), f.end());
    const ZorvaDocument faces = readEntities(body);
    ASSERT_EQ(faces.entities.size(), 5u);
    const auto* run = faces.entities[0].geometry.as<SolidGeom>();
    ASSERT_TRUE(run);
    EXPECT_EQ(run->meshTriangles.size(), 9u);
    EXPECT_EQ(run->meshVertices.size(), 4u);  // shared corners once
    EXPECT_TRUE(faces.entities[3].geometry.as<PolylineGeom>());  // flat: an outline

    const ZorvaDocument inserts = readEntities(
        {{0, "INSERT"}, {2, "Door"}, {66, "1"}, {0, "ATTRIB"}, {2, " TAG1 "}, {1, "A"}, {0, "ATTRIB"}, {2, "TAG1"}, {1, "B"},
         {0, "SEQEND"}, {0, "INSERT"}, {2, "Door"}, {41, "0"}, {0, "ATTRIB"}, {2, "X"},
         {0, "INSERT"}, {2, "Door"}, {10, "5"}, {20, "2"}, {41, "2"}, {50, "30"}, {230, "-1"},
         {0, "INSERT"}, {2, "Door"}, {70, "3"}, {71, "2"}, {44, "10"}, {45, "20"}, {0, "INSERT"}, {2, " "}});
    ASSERT_EQ(inserts.entities.size(), 9u);
    const auto insert = [&](std::size_t i) { return *inserts.entities[i].geometry.as<InsertGeom>(); };
    EXPECT_EQ(insert(0).attributes, (std::map<std::string, std::string>{{"TAG1", "B"}}));
    EXPECT_EQ(insert(1).scale, (Vec2{1, 1}));
    EXPECT_EQ(insert(2).position, (Vec2{-5, 2}));
    EXPECT_EQ(insert(2).scale, (Vec2{-2, 1}));
    EXPECT_NEAR(insert(2).rotation, -kPi / 6, 1e-12);
    const std::vector<Vec2> grid = {{0, 0}, {10, 0}, {20, 0}, {0, 20}, {10, 20}, {20, 20}};
    for (std::size_t k = 0; k < grid.size(); ++k) EXPECT_EQ(insert(3 + k).position, grid[k]);
    EXPECT_EQ(readEntities({{0, "INSERT"}, {2, "B"}, {70, "5000"}}).entities.size(), 1000u);
}

TEST(DxfEntities, AttributeDefinitionsAndViewports) {
    const ZorvaDocument doc = readEntities(
        {{0, "ATTDEF"}, {2, "width"}, {1, "100"}, {70, "1"}, {74, "2"}, {10, "0"}, {20, "0"}, {11, "5"}, {21, "5"},
         {72, "1"}, {0, "ATTDEF"}, {2, "  "}, {0, "LINE"}, {67, "1"}, {10, "0"}, {11, "1"},
         {0, "VIEWPORT"}, {10, "148.5"}, {40, "200"}, {41, "100"}, {0, "VIEWPORT"}, {67, "1"}, {69, "1"}, {10, "0"},
         {40, "1"}, {41, "1"}, {0, "VIEWPORT"}, {67, "1"}, {69, "2"}, {10, "148.5"}, {20, "105"}, {40, "200"},
         {41, "100"}, {12, "5000"}, {22, "3000"}, {45, "5000"}, {0, "VIEWPORT"}, {67, "1"}, {10, "0"}, {40, "1"},
         {41, "tall"}});
    ASSERT_EQ(doc.entities.size(), 1u);
    const Entity& tag = doc.entities[0];
    const TextGeom text = *tag.geometry.as<TextGeom>();
    EXPECT_EQ(text.content, "width");
    EXPECT_EQ(text.valign, VAlign::middle);
    EXPECT_EQ(tag.props.at("attdef"), "WIDTH");
    EXPECT_EQ(tag.props.at("prompt"), "width");
    EXPECT_EQ(tag.props.at("default"), "100");
    EXPECT_EQ(tag.props.at("invisible"), "1");

    ASSERT_EQ(doc.layouts.size(), 1u);
    const Layout& sheet = doc.layouts[0];
    EXPECT_EQ(sheet.name, "Layout1");
    EXPECT_EQ(sheet.entities.size(), 1u);
    ASSERT_EQ(sheet.viewports.size(), 1u);
    EXPECT_EQ(sheet.viewports[0].origin, (Vec2{48.5, 55}));
    EXPECT_EQ(sheet.viewports[0].size, (Vec2{200, 100}));
    EXPECT_EQ(sheet.viewports[0].viewCenter, (Vec2{5000, 3000}));
    EXPECT_EQ(sheet.viewports[0].scale, 50);

    DXFReader::Reader reader;
    DxfRecordFixture vp("VIEWPORT", {{67, "1"}, {10, "0"}, {40, "2"}, {41, "1"}, {12, "100"}, {45, "0.00001"}});
    const auto made = reader.entities(std::span(&vp.record, 1), false);
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made[0].props.at("vpCenter"), "100.0,0.0");
    EXPECT_EQ(made[0].props.at("vpScale"), "1e-05");
    EXPECT_EQ(made[0].props.at("_paper"), "1");
}

}  // namespace
}  // namespace zorva
