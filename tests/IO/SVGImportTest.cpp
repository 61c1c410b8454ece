#include "engine/IO/SVGImporter.h"

#include "engine/Commands/EngineStartup.h"
#include "engine/IO/ImportDispatch.h"
#include "engine/IO/XmlEvents.h"
#include "engine/Model/Document.h"
#include "tests/IO/PictureTestSupport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <numbers>

using namespace zorva;
namespace PT = zorva::PictureTest;

namespace {

std::string svgDoc(const std::string& body, const std::string& root = "width=\"210mm\" height=\"297mm\" viewBox=\"0 0 210 297\"") {
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:inkscape=\"http://www.inkscape.org/namespaces/inkscape\" " +
           root + ">" + body + "</svg>";
}

std::string svgError(const std::string& text) {
    try {
        SVGImporter::entities(text);
    } catch (const SVGImportError& e) {
        return e.what();
    }
    return "(read)";
}

void expectPoint(Vec2 actual, Vec2 expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-9);
    EXPECT_NEAR(actual.y, expected.y, 1e-9);
}

}  // namespace

TEST(SVGImport, RootScaleShapesColoursAndLayers) {
    auto list = SVGImporter::entities(svgDoc("<line x1=\"0\" y1=\"0\" x2=\"10\" y2=\"0\" stroke=\"#f00\"/>"));
    ASSERT_EQ(list.size(), 1u);
    const auto* line = list[0].geometry.as<LineGeom>();
    ASSERT_TRUE(line);
    expectPoint(line->a, {0, 297});
    expectPoint(line->b, {10, 297});
    EXPECT_EQ(list[0].layer, "SVG");
    EXPECT_EQ(list[0].color, ColorRef::rgb(255, 0, 0));

    // 8.5in without a view box: one user unit per inch.
    list = SVGImporter::entities(svgDoc("<line x1=\"0\" y1=\"0\" x2=\"1\" y2=\"0\" stroke=\"red\"/>", "width=\"8.5in\" height=\"11in\""));
    EXPECT_NEAR(list[0].geometry.as<LineGeom>()->b.x, 25.4, 1e-9);

    // No paint: a rect is black; an open path or line gives nothing; none/none nothing.
    SVGImportOptions hatches;
    hatches.fillsAsHatches = true;
    list = SVGImporter::entities(svgDoc("<rect x=\"0\" y=\"0\" width=\"10\" height=\"5\"/><path d=\"M0 0 L5 5\"/>"
                                        "<line x2=\"5\"/><rect width=\"1\" height=\"1\" stroke=\"none\" fill=\"none\"/>"),
                                 hatches);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].color, ColorRef::rgb(0, 0, 0));
    EXPECT_EQ(list[1].geometry.kind(), Geometry::Kind::hatch);

    // Layer groups, hidden groups, skipped content, style over attributes.
    list = SVGImporter::entities(svgDoc(
        "<g inkscape:groupmode=\"layer\" inkscape:label=\"Walls\"><circle r=\"2\" stroke=\"blue\"/></g>"
        "<g inkscape:groupmode=\"layer\" id=\"Doors\"><circle r=\"2\" stroke=\"blue\"/></g>"
        "<g inkscape:groupmode=\"layer\" inkscape:label=\"\" id=\"Ignored\"><circle r=\"2\" stroke=\"blue\"/></g>"
        "<g style=\"display:none\"><circle r=\"2\" stroke=\"blue\" display=\"inline\"/></g>"
        "<defs><circle r=\"2\" stroke=\"blue\"/></defs><use href=\"#x\"/>"
        "<circle r=\"3\" stroke=\"blue\" style=\"stroke: red ;\"/>"));
    ASSERT_EQ(list.size(), 4u);
    EXPECT_EQ(list[0].layer, "Walls");
    EXPECT_EQ(list[1].layer, "Doors");
    EXPECT_EQ(list[2].layer, "SVG");
    EXPECT_EQ(list[3].color, ColorRef::rgb(255, 0, 0));

    SVGImportOptions plain;
    plain.keepColors = false;
    EXPECT_EQ(SVGImporter::entities(svgDoc("<circle r=\"1\" stroke=\"red\"/>"), plain)[0].color, ColorRef::byLayer());
}

TEST(SVGImport, CirclesUnderTransformsTextsAndDocuments) {
    auto list = SVGImporter::entities(svgDoc("<circle r=\"2\" fill=\"red\" transform=\"scale(2,1)\"/>"
                                             "<circle r=\"2\" stroke=\"red\" transform=\"skewX(30)\"/>"
                                             "<circle cx=\"5\" cy=\"5\" r=\"2\" fill=\"red\"/>"),
                                      SVGImportOptions{std::nullopt, "SVG", true, true, 16});
    ASSERT_EQ(list.size(), 6u);  // the skewed circle's default black fill hatches it too
    const auto* ellipse = list[0].geometry.as<EllipseGeom>();
    ASSERT_TRUE(ellipse);
    EXPECT_NEAR(ellipse->ratio, 0.5, 1e-12);
    EXPECT_NEAR(std::fabs(ellipse->majorAxis.x), 4, 1e-12);
    EXPECT_EQ(list[1].geometry.kind(), Geometry::Kind::hatch);
    EXPECT_EQ(list[2].geometry.as<PolylineGeom>()->vertices.size(), 64u);
    EXPECT_EQ(list[4].geometry.kind(), Geometry::Kind::circle);
    const auto& loop = list[5].geometry.as<HatchGeom>()->loops.at(0);
    ASSERT_EQ(loop.size(), 2u);
    EXPECT_EQ(loop[0].bulge, 1);

    list = SVGImporter::entities(svgDoc("<text x=\"10\" y=\"20\" font-size=\"10\">Hello</text>"
                                        "<text x=\"0\" y=\"50\" text-anchor=\"middle\"><tspan y=\"10\">A</tspan><tspan y=\"20\">B</tspan></text>"));
    ASSERT_EQ(list.size(), 2u);
    const auto* hello = list[0].geometry.as<TextGeom>();
    expectPoint(hello->position, {10, 277});
    EXPECT_NEAR(hello->height, 7.17, 1e-9);
    EXPECT_EQ(hello->content, "Hello");
    const auto* two = list[1].geometry.as<TextGeom>();
    EXPECT_EQ(two->content, "A\nB");
    expectPoint(two->position, {0, 287});
    EXPECT_EQ(two->halign, HAlign::center);

    // A rounded rect: ry follows rx, corners as bulges; an rx above half the
    // width is held to it (the corners then are elliptical, so chords).
    const auto wide = SVGImporter::entities(svgDoc("<rect width=\"10\" height=\"20\" rx=\"8\" stroke=\"red\"/>"));
    EXPECT_NEAR(wide.at(0).geometry.as<PolylineGeom>()->vertices.at(0).p.x, 5, 1e-9);
    list = SVGImporter::entities(svgDoc("<rect width=\"10\" height=\"20\" rx=\"4\" stroke=\"red\"/>"));
    ASSERT_EQ(list.size(), 1u);
    const auto* rounded = list[0].geometry.as<PolylineGeom>();
    EXPECT_TRUE(rounded->closed);
    EXPECT_EQ(std::count_if(rounded->vertices.begin(), rounded->vertices.end(), [](const PolyVertex& v) { return v.bulge != 0; }), 4);

    const ZorvaDocument doc = SVGImporter::read(svgDoc("<g inkscape:groupmode=\"layer\" inkscape:label=\"A\"><line x2=\"1\" stroke=\"red\"/></g>"));
    ASSERT_EQ(doc.entities.size(), 1u);
    EXPECT_EQ(doc.entities[0].layer, "A");
    EXPECT_TRUE(doc.layer("A"));
}

TEST(SVGImport, ErrorsAndUnsafeXml) {
    EXPECT_EQ(svgError("<html><body/></html>"), "Invalid SVG: no <svg> root element");
    EXPECT_EQ(svgError("\xFF\xFE<svg/>"), "Invalid SVG: not UTF-8 text");
    EXPECT_EQ(svgError("<svg><line"), "Invalid SVG: unclosed token");
    // Shapes before the break stand.
    EXPECT_EQ(SVGImporter::entities(svgDoc("<line x2=\"1\" stroke=\"red\"/><oops")).size(), 1u);
    // Entity declarations are refused: no expansion, no outside files.
    const std::string laughs = "<?xml version=\"1.0\"?><!DOCTYPE svg [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;\">]>"
                               "<svg><text>&b;</text></svg>";
    EXPECT_EQ(svgError(laughs), "Invalid SVG: entity declarations are not accepted");
    const std::string external = "<?xml version=\"1.0\"?><!DOCTYPE svg [<!ENTITY x SYSTEM \"file:///etc/passwd\">]>"
                                 "<svg><text>&x;</text></svg>";
    EXPECT_EQ(svgError(external), "Invalid SVG: entity declarations are not accepted");
    const std::string parameter = "<?xml version=\"1.0\"?><!DOCTYPE svg SYSTEM \"http://example.invalid/x.dtd\"><svg/>";
    EXPECT_EQ(SVGImporter::entities(parameter).size(), 0u);

    // The "svg" row of the import dispatch.
    EngineStartup::install();
    const auto file = PT::scratchFile("drawing.svg");
    std::ofstream(file) << svgDoc("<line x2=\"1\" stroke=\"red\"/><circle r=\"1\" fill=\"blue\"/>");
    const auto imported = FileImport::load(file, std::nullopt, ZorvaDocument());
    EXPECT_EQ(imported.summary, "2 SVG entities");
    EXPECT_EQ(imported.document.entities.size(), 2u);
}

TEST(SVGPathData, TokensPathsAndArcs) {
    using K = SVGImporter::PathToken::Kind;
    const auto tokens = SVGImporter::tokenize("M10-20L30,40", true);
    ASSERT_EQ(tokens.size(), 6u);
    EXPECT_EQ(tokens[2].value, -20);
    EXPECT_EQ(SVGImporter::tokenize("a5 5 0 1010 10", true).size(), 8u);
    EXPECT_EQ(SVGImporter::tokenize("a5 5 0 1010 10", false).size(), 6u);
    EXPECT_EQ(SVGImporter::tokenize("1.5.5", false)[1].value, 0.5);
    EXPECT_EQ(SVGImporter::tokenize("1e", false)[0].kind, K::num);

    const Transform2D id;
    auto paths = SVGImporter::pathPolylines("M0 0L.5.5", id, 16);
    expectPoint(paths.at(0).vertices.at(1).p, {0.5, 0.5});
    EXPECT_EQ(SVGImporter::pathPolylines("10 20 30 40", id, 16).size(), 1u);
    paths = SVGImporter::pathPolylines("M 0 0 h 10 v 10 h -10 z", id, 16);
    ASSERT_EQ(paths.size(), 1u);
    EXPECT_TRUE(paths[0].closed);
    EXPECT_EQ(paths[0].vertices.size(), 4u);
    EXPECT_EQ(SVGImporter::pathPolylines("M 0 0 L 10 0 L 0 0 Z", id, 16).at(0).vertices.size(), 2u);
    EXPECT_TRUE(SVGImporter::pathPolylines("M 0 0 Z", id, 16).empty());
    EXPECT_EQ(SVGImporter::pathPolylines("M 0 0 L 10 0 z l 0 10", id, 16).size(), 2u);
    EXPECT_EQ(SVGImporter::pathPolylines("M0 0 C 1 1 2 1 3 0", id, 16).at(0).vertices.size(), 17u);
    // 270° under the identity: two bulges of 135°; mirrored, the sign turns.
    paths = SVGImporter::pathPolylines("M 10 0 A 10 10 0 1 1 0 -10", id, 16);
    ASSERT_EQ(paths.at(0).vertices.size(), 3u);
    EXPECT_NEAR(paths[0].vertices[0].bulge, std::tan(0.75 * std::numbers::pi / 4), 1e-12);
    const Transform2D flip{1, 0, 0, -1, 0, 0};
    EXPECT_NEAR(SVGImporter::pathPolylines("M 10 0 A 10 10 0 1 1 0 -10", flip, 16).at(0).vertices[0].bulge,
                -std::tan(0.75 * std::numbers::pi / 4), 1e-12);
    // A non-uniform scale: a quarter arc in 8 chords.
    EXPECT_EQ(SVGImporter::pathPolylines("M 10 0 A 10 10 0 0 1 0 10", Transform2D{2, 0, 0, 1, 0, 0}, 16).at(0).vertices.size(), 9u);
    // Infinite numbers never stop the reading.
    paths = SVGImporter::pathPolylines("M 0 0 A 1e999 1e999 0 1 1 5 5 L 6 6", id, 16);
    ASSERT_EQ(paths.size(), 1u);
    expectPoint(paths[0].vertices.back().p, {6, 6});
    EXPECT_TRUE(SVGImporter::pathPolylines("M 0 0 A 1 1 0 0 1 1e999 0", id, 1'000'000).size() <= 1u);
}

TEST(SVGValues, TransformsColoursLengthsNumbers) {
    expectPoint(SVGImporter::parseTransform("translate(10,20) scale(2)").apply({1, 1}), {12, 22});
    expectPoint(SVGImporter::parseTransform("rotate(90 10 10)").apply({20, 10}), {10, 20});
    EXPECT_EQ(SVGImporter::parseTransform("scale(2"), Transform2D());
    EXPECT_EQ(SVGImporter::parseTransform("matrix(1 0 0 1 5)"), Transform2D());
    EXPECT_EQ(SVGImporter::parseTransform("foo(1) translate(5)"), (Transform2D{1, 0, 0, 1, 5, 0}));
    for (const char* red : {"#F00", "#ff0000", "#FF0000CC", "rgb(255,0,0)", "rgb(100%, 0%, 0%)", "Red"})
        EXPECT_EQ(SVGImporter::parseColor(std::string(red)), ColorRef::rgb(255, 0, 0)) << red;
    EXPECT_EQ(SVGImporter::parseColor(std::string("rgb(127.9, -5, 300)")), ColorRef::rgb(127, 0, 255));
    EXPECT_EQ(SVGImporter::parseColor(std::string("rgb(20%, 10.5%, 150%)")), ColorRef::rgb(51, 27, 255));
    for (const char* none : {"none", "transparent", "url(#grad)", "currentColor", "#12", "#ggg", "rgb(1,2)"})
        EXPECT_FALSE(SVGImporter::parseColor(std::string(none))) << none;
    EXPECT_EQ(SVGImporter::physicalLength(std::string("210mm")), 210);
    EXPECT_NEAR(*SVGImporter::physicalLength(std::string("72pt")), 25.4, 1e-12);
    EXPECT_EQ(SVGImporter::physicalLength(std::string("0.5m")), 500);
    EXPECT_FALSE(SVGImporter::physicalLength(std::string("100px")));
    EXPECT_EQ(SVGImporter::number(std::string(" 3.5mm ")), 3.5);
    EXPECT_FALSE(SVGImporter::number(std::string("abc")));
    EXPECT_EQ(SVGImporter::numbers(std::string("0,0,210,297")), (std::vector<double>{0, 0, 210, 297}));
    EXPECT_EQ(SVGImporter::numbers(std::string("1e2,-3")), (std::vector<double>{100, -3}));
}
