#include "engine/IO/DWFx.h"

#include "engine/IO/ImportDispatch.h"
#include "engine/IO/ZipArchive.h"
#include "tests/IO/ArchiveTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace zorva {
namespace {

using testing::Bytes;

Bytes dwfxPackage(const std::vector<std::pair<std::string, std::string>>& parts) {
    std::vector<ZipArchive::Entry> entries;
    for (const auto& [name, text] : parts) entries.push_back({name, testing::bytes(text)});
    return ZipArchive::write(entries);
}

std::string fixedPage(const std::string& body, const std::string& size = "Width=\"96\" Height=\"96\"") {
    return "<FixedPage xmlns=\"http://schemas.microsoft.com/xps/2005/06\" " + size + ">" + body + "</FixedPage>";
}

std::vector<Entity> readPages(const std::vector<std::pair<std::string, std::string>>& parts) {
    const Bytes package = dwfxPackage(parts);
    return DWFxImporter::entities(package);
}

std::vector<Entity> readOnePage(const std::string& body) { return readPages({{"Documents/1/Pages/1.fpage", fixedPage(body)}}); }

std::string dwfxFailure(const Bytes& bytes) {
    try {
        DWFxImporter::entities(bytes);
    } catch (const std::exception& e) {
        return e.what();
    }
    return "no error";
}

constexpr double kMM = 25.4 / 96;

TEST(DWFxImporter, RefusesClassicDWFEmptyPackagesAndEscapingNames) {
    EXPECT_EQ(dwfxFailure(testing::bytes("(DWF V06.00)binary")),
              "Classic binary DWF is not supported: republish it as DWFx or PDF.");
    EXPECT_EQ(dwfxFailure(dwfxPackage({{"manifest.xml", "<m/>"}})), "No XPS pages (.fpage) in the package.");
    EXPECT_EQ(dwfxFailure(dwfxPackage({{"1.fpage", fixedPage("<Path Data=\"M 0,0 L 1,1\" Fill=\"Red\"/>"
                                                             "<Glyphs UnicodeString=\"\"/><Path Stroke=\"#FF0000\"/>")}})),
              "The DWFx pages contain no vector graphics.");
    EXPECT_EQ(dwfxFailure(testing::bytes("not a zip")), "The file is not a ZIP package.");
    for (const std::string name : {"../1.fpage", "/abs/1.fpage", "a\\..\\1.fpage", "C:1.fpage", "a/../../x.png"}) {
        const std::string message =
            dwfxFailure(dwfxPackage({{name, fixedPage("<Path Data=\"M 0,0 L 96,0\" Stroke=\"#000000\"/>")}}));
        EXPECT_EQ(message, "The DWFx package holds an unsafe entry name: " + name) << name;
    }
    // Entity declarations are never expanded; the page reads as malformed.
    EXPECT_EQ(dwfxFailure(dwfxPackage({{"1.fpage", "<!DOCTYPE p [<!ENTITY a \"aaaa\">]>" +
                                                       fixedPage("<Path Data=\"M 0,0 L 96,0\" Stroke=\"#000000\"/>")}})),
              "The DWFx pages contain no vector graphics.");
}

TEST(DWFxImporter, MatrixAndColorValues) {
    EXPECT_EQ(DWFxImporter::matrix(std::string("1,0 0,-1, 5,6")), (Transform2D{1, 0, 0, -1, 5, 6}));
    EXPECT_EQ(DWFxImporter::matrix(std::string("1,x,0,0,1,5,6")), (Transform2D{1, 0, 0, 1, 5, 6}));
    for (const char* bad : {"1,0,0,1,5", "1,0,0,1,5,6,7", ""}) EXPECT_FALSE(DWFxImporter::matrix(std::string(bad)));
    EXPECT_FALSE(DWFxImporter::matrix(std::nullopt));
    EXPECT_EQ(DWFxImporter::color(std::string(" #ff8000 ")), ColorRef::rgb(255, 128, 0));
    EXPECT_EQ(DWFxImporter::color(std::string("#80FF0000")), ColorRef::rgb(255, 0, 0));
    for (const char* bad : {"Red", "sc#1,0,0", "#FFF", "#GG0000", "#FF00000", ""})
        EXPECT_FALSE(DWFxImporter::color(std::string(bad))) << bad;
}

TEST(DWFxImporter, PagesInNaturalOrderSideBySide) {
    const std::string line = "<Path Data=\"M 0,0 L 96,0\" Stroke=\"#000000\"/>";
    const auto list = readPages({{"Pages/10.fpage", fixedPage(line)},
                                 {"Pages/2.FPAGE", fixedPage(line, "")},
                                 {"Pages/1.fpage", fixedPage(line)}});
    ASSERT_EQ(list.size(), 3u);
    // Page 1 is 25.4 mm wide, page 2 has no Width (215.9 mm), 20 mm between.
    const double starts[] = {0, 25.4 + 20, 25.4 + 20 + 215.9 + 20};
    const char* layers[] = {"DWF-SHEET1", "DWF-SHEET2", "DWF-SHEET3"};
    const double heights[] = {25.4, 279.4, 25.4};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(list[i].layer, layers[i]);
        const auto* g = list[i].geometry.as<LineGeom>();
        ASSERT_TRUE(g);
        EXPECT_NEAR(g->a.x, starts[i], 1e-9);
        EXPECT_NEAR(g->a.y, heights[i], 1e-9);  // XPS y = 0 is the page's top edge
        EXPECT_NEAR(g->b.x - g->a.x, 25.4, 1e-9);
        EXPECT_EQ(list[i].id, 0);
    }
}

TEST(DWFxImporter, StrokesFillsAndColoursOfPaths) {
    const auto list = readOnePage(
        "<Path Data=\"F1 M 0,0 L 96,0\" Stroke=\"#FF0000\" StrokeThickness=\"96\"/>"
        "<Path Data=\"M 0,0 L 96,0 L 96,96 Z\" Fill=\"#80FF0000\"/>"
        "<Path Data=\"M 0,0 L 96,0\" Stroke=\"Red\"/>"
        "<Path Data=\"M 0,0 L 96,0\"><Path.Stroke><SolidColorBrush Color=\"#FF0000\"/></Path.Stroke></Path>");
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].layer, "DWF-SHEET1");
    EXPECT_EQ(list[0].color, ColorRef::rgb(255, 0, 0));
    ASSERT_TRUE(list[0].lineweight);
    EXPECT_NEAR(*list[0].lineweight, 25.4, 1e-9);
    ASSERT_TRUE(list[0].geometry.as<LineGeom>());
    EXPECT_EQ(list[1].layer, "DWF-SHEET1-FILL");
    EXPECT_EQ(list[1].color, ColorRef::rgb(255, 0, 0));
    EXPECT_FALSE(list[1].lineweight);
    const auto* poly = list[1].geometry.as<PolylineGeom>();
    ASSERT_TRUE(poly);
    EXPECT_TRUE(poly->closed);
    EXPECT_EQ(poly->vertices.size(), 3u);
}

TEST(DWFxImporter, FiguresResourcesAndTransforms) {
    const auto list = readOnePage(
        // A figure of a start point and one line segment.
        "<Path Stroke=\"#000000\"><Path.Data><PathGeometry><PathFigure StartPoint=\"0,0\">"
        "<LineSegment Point=\"96,0\"/></PathFigure></PathGeometry></Path.Data></Path>"
        // A closed figure of a polyline segment.
        "<Path Stroke=\"#000000\"><Path.Data><PathGeometry><PathFigure StartPoint=\"0,0\" IsClosed=\"True\">"
        "<PolyLineSegment Points=\"96,0 96,96\"/></PathFigure></PathGeometry></Path.Data></Path>"
        // A keyed geometry used by a later path; an unknown key gives nothing.
        "<Canvas.Resources><ResourceDictionary><PathGeometry x:Key=\"g1\"><PathFigure StartPoint=\"0,0\">"
        "<LineSegment Point=\"0,96\"/></PathFigure></PathGeometry></ResourceDictionary></Canvas.Resources>"
        "<Path Data=\"{StaticResource g1}\" Stroke=\"#000000\"/>"
        "<Path Data=\"{StaticResource nothing}\" Stroke=\"#000000\"/>"
        // A canvas moved by 96 units, and a path moved by a further 96 through its property element.
        "<Canvas RenderTransform=\"1,0,0,1,96,0\"><Path Data=\"M 0,0 L 96,0\" Stroke=\"#000000\">"
        "<Path.RenderTransform><MatrixTransform Matrix=\"1,0,0,1,96,0\"/></Path.RenderTransform></Path></Canvas>"
        // After the canvas closes the page transform is current again.
        "<Path Data=\"M 0,0 L 96,0\" Stroke=\"#000000\"/>");
    ASSERT_EQ(list.size(), 5u);
    const auto* first = list[0].geometry.as<LineGeom>();
    ASSERT_TRUE(first);
    EXPECT_NEAR(first->b.x, 25.4, 1e-9);
    const auto* closed = list[1].geometry.as<PolylineGeom>();
    ASSERT_TRUE(closed);
    EXPECT_TRUE(closed->closed);
    const auto* shared = list[2].geometry.as<LineGeom>();
    ASSERT_TRUE(shared);
    EXPECT_NEAR(shared->b.y, 0, 1e-9);  // y turned upwards: 96 units down is the page's bottom
    const auto* moved = list[3].geometry.as<LineGeom>();
    ASSERT_TRUE(moved);
    EXPECT_NEAR(moved->a.x, 2 * 25.4, 1e-9);
    const auto* back = list[4].geometry.as<LineGeom>();
    ASSERT_TRUE(back);
    EXPECT_NEAR(back->a.x, 0, 1e-9);
}

TEST(DWFxImporter, GlyphRunsBecomeTexts) {
    const auto list = readOnePage(
        "<Glyphs UnicodeString=\"{}{x}\" OriginX=\"96\" OriginY=\"48\"/>"
        "<Glyphs UnicodeString=\"A\" FontRenderingEmSize=\"20\" Fill=\"#00FF00\" RenderTransform=\"0,-1,1,0,0,0\"/>"
        // A matrix in the run's property element applies to that run only.
        "<Glyphs UnicodeString=\"B\" FontRenderingEmSize=\"10\"><Glyphs.RenderTransform>"
        "<MatrixTransform Matrix=\"2,0,0,2,0,0\"/></Glyphs.RenderTransform></Glyphs>"
        "<Glyphs UnicodeString=\"C\" FontRenderingEmSize=\"10\"/>");
    ASSERT_EQ(list.size(), 4u);
    const auto* x = list[0].geometry.as<TextGeom>();
    ASSERT_TRUE(x);
    EXPECT_EQ(list[0].layer, "DWF-SHEET1-TEXT");
    EXPECT_TRUE(list[0].color.isByLayer());
    EXPECT_EQ(x->content, "{x}");
    EXPECT_NEAR(x->height, 12 * kMM * 0.7, 1e-9);
    EXPECT_NEAR(x->position.x, 25.4, 1e-9);
    EXPECT_NEAR(x->position.y, 12.7, 1e-9);
    EXPECT_EQ(x->style, "Standard");
    const auto* a = list[1].geometry.as<TextGeom>();
    ASSERT_TRUE(a);
    EXPECT_EQ(list[1].color, ColorRef::rgb(0, 255, 0));
    EXPECT_NEAR(a->rotation, M_PI / 2, 1e-9);  // up the page, as a line under the same matrix runs
    EXPECT_NEAR(list[2].geometry.as<TextGeom>()->height, 2 * 10 * kMM * 0.7, 1e-9);
    EXPECT_NEAR(list[3].geometry.as<TextGeom>()->height, 10 * kMM * 0.7, 1e-9);
}

TEST(DWFxImporter, MalformedPageKeepsWhatWasRead) {
    const auto list = readPages({{"1.fpage", "<FixedPage Width=\"96\"><Path Data=\"M 0,0 L 96,0\" Stroke=\"#000000\"/>"
                                             "<Path Data=\"M 0,0 L 9"},
                                 {"2.fpage", "garbage <<"},
                                 {"3.fpage", fixedPage("<Path Data=\"M 0,0 L 1e308,0\" Stroke=\"#000000\" "
                                                       "RenderTransform=\"1e308,0,0,1e308,0,0\"/>"
                                                       "<Path Data=\"M 0,0 L 96,0\" Stroke=\"#000000\"/>")}});
    ASSERT_EQ(list.size(), 2u);
    // Page 2 read nothing, not even its size: the default width holds.
    EXPECT_NEAR(list[1].geometry.as<LineGeom>()->a.x, 25.4 + 20 + 0 + 20, 1e-9);
}

TEST(DWFxImporter, DispatchReadsDwfxAndDwfFiles) {
    DWFxImporter::registerImport();
    testing::ScratchDir dir;
    const Bytes package = dwfxPackage({{"1.fpage", fixedPage("<Path Data=\"M 0,0 L 96,0\" Stroke=\"#000000\"/>")}});
    testing::writeFile(dir / "sheet.dwfx", package);
    const ZorvaDocument reference;
    const auto result = FileImport::load(dir / "sheet.dwfx", std::nullopt, reference);
    EXPECT_EQ(result.summary, "1 DWFx entities");
    ASSERT_EQ(result.document.entities.size(), 1u);
    EXPECT_EQ(result.document.entities[0].id, 1);
    testing::writeFile(dir / "old.dwf", testing::bytes("(DWF V00.55)"));
    EXPECT_THROW(FileImport::load(dir / "old.dwf", std::nullopt, reference), DWFxImporter::DWFError);
}

}  // namespace
}  // namespace zorva
