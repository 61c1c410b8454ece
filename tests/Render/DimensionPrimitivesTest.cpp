#include "engine/Render/DimensionPrimitives.h"

#include "engine/Commands/EditorServices.h"
#include "engine/Commands/EngineStartup.h"
#include "engine/Drafting/DocumentUpdaters.h"
#include "engine/Geometry/PointLists.h"
#include "engine/Model/Document.h"
#include "engine/Model/Levels.h"
#include "engine/Model/Styles.h"
#include "engine/Render/DrawListBuilder.h"
#include "engine/Render/RenderHooks.h"

#include "Render/RenderTesting.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace zorva {
namespace {

using RenderTesting::dim;

using DimensionRenderer::primitives;

// Text and arrows 2.5, extension offset 1, extension 1.25, gap 0.8, whole numbers.
DimStyle standard(ArrowKind arrow = ArrowKind::closedFilled) {
    DimStyle s{"Standard", 2.5, 2.5, arrow, 1, 1.25, 0.8, 0, "", "", 1, 1};
    return s;
}

void expectRunsNear(const std::vector<PointRun>& actual, const std::vector<PointRun>& expected) {
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < actual.size(); ++i) {
        ASSERT_EQ(actual[i].size(), expected[i].size()) << "run " << i;
        for (std::size_t j = 0; j < actual[i].size(); ++j)
            EXPECT_TRUE(actual[i][j].isClose(expected[i][j], 1e-9))
                << "run " << i << " point " << j << ": " << actual[i][j].x << "," << actual[i][j].y;
    }
}

bool same(const DimensionPrimitives& a, const DimensionPrimitives& b) {
    return a.lines == b.lines && a.arrows == b.arrows && a.text == b.text;
}

TEST(DimensionPrimitivesTest, LinearDimensionDrawsExtensionLinesDimensionLineArrowsAndText) {
    const auto p = primitives(dim(DimKind::linear, {{0, 0}, {100, 0}, {50, 20}}), standard());
    expectRunsNear(p.lines, {{{0, 1}, {0, 21.25}}, {{100, 1}, {100, 21.25}}, {{0, 20}, {100, 20}}});
    // Inside: the heads point outwards at the extension lines.
    expectRunsNear(p.arrows, {RG::triangleArrow({0, 20}, {-1, 0}, 2.5), RG::triangleArrow({100, 20}, {1, 0}, 2.5)});
    ASSERT_TRUE(p.text);
    EXPECT_EQ(p.text->content, "100");
    EXPECT_TRUE(p.text->position.isClose({50, 20.8}, 1e-12));
    EXPECT_EQ(p.text->height, 2.5);
    EXPECT_EQ(p.text->rotation, 0);
    EXPECT_EQ(p.text->style, "Standard");
    EXPECT_EQ(p.text->halign, HAlign::center);
    EXPECT_EQ(p.text->valign, VAlign::baseline);
}

TEST(DimensionPrimitivesTest, ZeroLengthDimensionPutsItsArrowsOutsideInsteadOfFailing) {
    const auto p = primitives(dim(DimKind::linear, {{5, 5}, {5, 5}, {5, 10}}), standard());
    // span 0 < 2.5 arrow lengths: the line runs 1.8 arrow lengths past each end.
    expectRunsNear(p.lines, {{{5, 6}, {5, 11.25}}, {{5, 6}, {5, 11.25}}, {{0.5, 10}, {9.5, 10}}});
    expectRunsNear(p.arrows, {RG::triangleArrow({5, 10}, {1, 0}, 2.5), RG::triangleArrow({5, 10}, {-1, 0}, 2.5)});
    ASSERT_TRUE(p.text);
    EXPECT_EQ(p.text->content, "0");

    for (const auto& points : {std::vector<Vec2>{}, std::vector<Vec2>{{1, 1}}}) {
        for (DimKind kind : kAllDimKinds) {
            const auto empty = primitives(dim(kind, points), standard());
            EXPECT_TRUE(empty.lines.empty() && empty.arrows.empty() && !empty.text) << enumName(kind);
        }
    }
}

TEST(DimensionPrimitivesTest, SpacingUsesTheScaledStyleButHeadsNeedAPositiveSize) {
    const DimensionGeom d = dim(DimKind::linear, {{0, 0}, {100, 0}, {50, 20}});
    DimStyle unscaled = standard();
    unscaled.scale = 0;  // geometry as scale 1, no heads
    const auto zero = primitives(d, unscaled);
    EXPECT_EQ(zero.lines, primitives(d, standard()).lines);
    EXPECT_TRUE(zero.arrows.empty());

    DimStyle negative = standard();
    negative.arrowSize = -2;
    EXPECT_TRUE(primitives(d, negative).arrows.empty());

    DimStyle doubled = standard();
    doubled.scale = 2;
    const auto big = primitives(d, doubled);
    expectRunsNear({big.lines[0]}, {{{0, 2}, {0, 22.5}}});
    ASSERT_TRUE(big.text);
    EXPECT_EQ(big.text->height, 5);
    EXPECT_TRUE(big.text->position.isClose({50, 21.6}, 1e-12));
}

TEST(DimensionPrimitivesTest, AlignedWithTwoPointsRunsThroughThemWithoutExtensionLines) {
    const auto p = primitives(dim(DimKind::aligned, {{0, 0}, {30, 40}}), standard());
    expectRunsNear(p.lines, {{{0, 0}, {30, 40}}});
    EXPECT_EQ(p.arrows.size(), 2u);
    ASSERT_TRUE(p.text);
    EXPECT_EQ(p.text->content, "50");
    EXPECT_NEAR(p.text->rotation, std::atan2(0.8, 0.6), 1e-12);
}

TEST(DimensionPrimitivesTest, ArrowKindsDrawTheirOwnHeads) {
    const DimensionGeom d = dim(DimKind::linear, {{0, 0}, {100, 0}, {50, 20}});
    const double half = 1.25 * std::sqrt(0.5);
    struct Case {
        ArrowKind kind;
        std::size_t lines;
        std::size_t arrows;
    };
    const Case cases[] = {
        {ArrowKind::closedFilled, 3, 2}, {ArrowKind::open, 5, 0}, {ArrowKind::dot, 3, 2},
        {ArrowKind::tick, 5, 0},         {ArrowKind::architecturalTick, 5, 0}, {ArrowKind::none, 3, 0},
    };
    for (const auto& c : cases) {
        const auto p = primitives(d, standard(c.kind));
        EXPECT_EQ(p.lines.size(), c.lines) << enumName(c.kind);
        EXPECT_EQ(p.arrows.size(), c.arrows) << enumName(c.kind);
    }

    const auto open = primitives(d, standard(ArrowKind::open));
    expectRunsNear({open.lines[3]}, {{{2.5, 20 - 0.675}, {0, 20}, {2.5, 20 + 0.675}}});

    const auto dot = primitives(d, standard(ArrowKind::dot));
    ASSERT_EQ(dot.arrows[0].size(), 16u);
    for (Vec2 q : dot.arrows[0]) EXPECT_NEAR(q.distance({0, 20}), 0.625, 1e-12);

    // Ticks: the line runs half an arrow length past each mark; each mark is
    // one arrow size long at 45° to the line.
    const auto tick = primitives(d, standard(ArrowKind::tick));
    expectRunsNear({tick.lines[2], tick.lines[3], tick.lines[4]},
                   {{{-1.25, 20}, {101.25, 20}},
                    {{-half, 20 - half}, {half, 20 + half}},
                    {{100 - half, 20 - half}, {100 + half, 20 + half}}});
    // A tight span never puts ticks outside.
    const auto tight = primitives(dim(DimKind::linear, {{0, 0}, {2, 0}, {1, 5}}), standard(ArrowKind::tick));
    expectRunsNear({tight.lines[2]}, {{{-1.25, 5}, {3.25, 5}}});
}

TEST(DimensionPrimitivesTest, ArrowsGoOutsideBelowTwoAndAHalfArrowLengths) {
    // 6.25 exactly keeps them inside.
    const auto inside = primitives(dim(DimKind::linear, {{0, 0}, {6.25, 0}, {3, 5}}), standard());
    expectRunsNear({inside.lines[2]}, {{{0, 5}, {6.25, 5}}});
    const auto outside = primitives(dim(DimKind::linear, {{0, 0}, {6, 0}, {3, 5}}), standard());
    expectRunsNear({outside.lines[2]}, {{{-4.5, 5}, {10.5, 5}}});
    expectRunsNear(outside.arrows, {RG::triangleArrow({0, 5}, {1, 0}, 2.5), RG::triangleArrow({6, 5}, {-1, 0}, 2.5)});
    // The text stays centred between the extension lines.
    EXPECT_TRUE(outside.text->position.isClose({3, 5.8}, 1e-12));
}

TEST(DimensionPrimitivesTest, TextsReadFromTheLeftOrFromBelow) {
    struct Case {
        double angle;
        double expected;
    };
    const Case cases[] = {
        {0, 0},
        {kPi / 2, kPi / 2},                                // straight up stays
        {rad(90.0000001), rad(90.0000001) + kPi},          // just past is turned
        {kPi, 0},
        {-kPi / 2, kPi / 2},
        {3 * kPi / 2, kPi / 2},
        {kTwoPi + 0.25, 0.25},
    };
    for (const auto& c : cases) EXPECT_NEAR(DimensionRenderer::readableAngle(c.angle), c.expected, 1e-12) << c.angle;

    // Measured downwards, the text still reads upwards, on the left of the line.
    const auto down = primitives(dim(DimKind::aligned, {{0, 100}, {0, 0}, {-10, 50}}), standard());
    ASSERT_TRUE(down.text);
    EXPECT_NEAR(down.text->rotation, kPi / 2, 1e-12);
    EXPECT_TRUE(down.text->position.isClose({-10.8, 50}, 1e-9));
}

TEST(DimensionPrimitivesTest, DefaultLayoutAndOtherKindsGiveThePlainDrawing) {
    const DimensionGeom linear = dim(DimKind::linear, {{0, 0}, {100, 0}, {50, 20}});
    EXPECT_TRUE(same(primitives(linear, standard(), DimLayout{"Best", false}), primitives(linear, standard())));
    const DimensionGeom radius = dim(DimKind::radius, {{0, 0}, {10, 0}});
    EXPECT_TRUE(same(primitives(radius, standard(), DimLayout{"both", true}), primitives(radius, standard())));
}

TEST(DimensionPrimitivesTest, TextOutsideUnderFitBothContinuesTheLineUnderIt) {
    const DimensionGeom d = dim(DimKind::linear, {{0, 0}, {10, 0}, {5, 5}});
    const double T = DimensionRenderer::textWidth("10", 2.5) + 1.6;
    ASSERT_GT(T + 7.5, 10.0);  // the text and two heads do not fit

    const auto both = primitives(d, standard(), DimLayout{"both", false});
    const double centre = 10 + 1.8 * 2.5 + 0.8 + T / 2;
    expectRunsNear({both.lines[2]}, {{{-4.5, 5}, {centre + T / 2, 5}}});
    expectRunsNear(both.arrows, {RG::triangleArrow({0, 5}, {1, 0}, 2.5), RG::triangleArrow({10, 5}, {-1, 0}, 2.5)});
    ASSERT_TRUE(both.text);
    EXPECT_TRUE(both.text->position.isClose({centre, 5.8}, 1e-9));
    EXPECT_EQ(both.text->valign, VAlign::baseline);

    // Ticks stay at the extension lines; only the text moves out.
    const auto ticks = primitives(d, standard(ArrowKind::tick), DimLayout{"both", false});
    const double tickCentre = 10 + 0.5 * 2.5 + 0.8 + T / 2;
    expectRunsNear({ticks.lines[2]}, {{{-1.25, 5}, {tickCentre + T / 2, 5}}});
}

TEST(DimensionPrimitivesTest, CentredTextSplitsTheDimensionLine) {
    const DimensionGeom d = dim(DimKind::linear, {{0, 0}, {100, 0}, {50, 20}});
    const double T = DimensionRenderer::textWidth("100", 2.5) + 1.6;
    const auto p = primitives(d, standard(), DimLayout{"best", true});
    expectRunsNear({p.lines[2], p.lines[3]}, {{{0, 20}, {50 - T / 2, 20}}, {{50 + T / 2, 20}, {100, 20}}});
    ASSERT_TRUE(p.text);
    EXPECT_TRUE(p.text->position.isClose({50, 20}, 1e-12));
    EXPECT_EQ(p.text->valign, VAlign::middle);

    // A text as wide as the line leaves no piece of it; the rest stays.
    DimStyle small = standard();
    small.arrowSize = 0.5;
    const auto narrow = primitives(dim(DimKind::linear, {{0, 0}, {2, 0}, {1, 10}}), small, DimLayout{"best", true});
    ASSERT_GE(DimensionRenderer::textWidth("2", 2.5) + 1.6, 2.0);
    EXPECT_EQ(narrow.lines.size(), 2u);  // the extension lines
    EXPECT_EQ(narrow.arrows.size(), 2u);
    EXPECT_TRUE(narrow.text.has_value());
}

TEST(DimensionPrimitivesTest, OtherKindsDrawTheirArcsLeadersAndKnees) {
    // Angular: the arc at 0.6 of the shorter ray, an extension line only
    // where the arc lies beyond its ray point.
    const auto angular = primitives(dim(DimKind::angular, {{0, 0}, {10, 0}, {0, 20}}), standard());
    ASSERT_FALSE(angular.lines.empty());
    for (Vec2 q : angular.lines.back()) EXPECT_NEAR(q.length(), 6, 1e-9);
    EXPECT_EQ(angular.lines.size(), 1u);  // both ray points lie beyond the arc
    EXPECT_EQ(angular.arrows.size(), 2u);
    ASSERT_TRUE(angular.text);
    EXPECT_EQ(angular.text->content, "90\u00B0");

    // Coincident rays and a radius on its centre draw nothing at all.
    EXPECT_FALSE(primitives(dim(DimKind::angular, {{0, 0}, {10, 0}, {20, 0}}), standard()).text);
    EXPECT_FALSE(primitives(dim(DimKind::radius, {{3, 3}, {3, 3}}), standard()).text);

    // A radius towards an outside location: leader from the circle, head pointing at the centre.
    const auto radius = primitives(dim(DimKind::radius, {{0, 0}, {10, 0}, {0, 20}}), standard());
    expectRunsNear(radius.lines, {{{0, 10}, {0, 20}}});
    expectRunsNear(radius.arrows, {RG::triangleArrow({0, 10}, {0, -1}, 2.5)});
    EXPECT_EQ(radius.text->content, "R10");

    // A diameter with its location on the circle: the line across, the text at the centre.
    const auto diameter = primitives(dim(DimKind::diameter, {{0, 0}, {10, 0}, {10, 0}}), standard());
    expectRunsNear(diameter.lines, {{{-10, 0}, {10, 0}}});
    EXPECT_TRUE(diameter.text->position.isClose({0, 0.8}, 1e-12));

    // An ordinate leader straight up: one line, the text turned upright, left aligned.
    const auto up = primitives(dim(DimKind::ordinate, {{5, 0}, {5, 30}}), standard());
    expectRunsNear(up.lines, {{{5, 1}, {5, 30}}});
    EXPECT_TRUE(up.arrows.empty());
    EXPECT_NEAR(up.text->rotation, kPi / 2, 1e-12);
    EXPECT_EQ(up.text->halign, HAlign::left);
    const auto downwards = primitives(dim(DimKind::ordinate, {{5, 0}, {5, -30}}), standard());
    EXPECT_EQ(downwards.text->halign, HAlign::right);
}

// The draw list and the editor reach the renderer and the updaters through
// their hook tables, filled at start-up.
TEST(DimensionPrimitivesTest, StartUpConnectsTheDrawListAndTheEditor) {
    // Start-up fills process-wide tables; the other tests here expect them as they were.
    struct Restore {
        GeometryHooks geometry = GeometryServices::hooks();
        EditorServices editor = editorServices();
        RenderHooks render = RenderServices::hooks();
        UpdaterTable updaters = DocumentUpdaters::table();
        ~Restore() {
            DocumentUpdaters::table() = updaters;
            GeometryServices::hooks() = geometry;
            editorServices() = editor;
            RenderServices::hooks() = render;
        }
    } restore;
    EngineStartup::install();
    // Start-up runs once per process; a repeated run finds the tables reset.
    if (!GeometryServices::hooks().dimensionPrimitives) GTEST_SKIP() << "start-up already ran in this process";

    ZorvaDocument doc;
    doc.add(Geometry(dim(DimKind::linear, {{0, 0}, {100, 0}, {50, 20}})), std::nullopt, ColorRef::byLayer());
    const auto items = DrawListBuilder::items(doc.entities[0], doc);
    std::size_t strokes = 0, fills = 0;
    std::vector<std::string> texts;
    for (const auto& item : items) {
        if (item.asStroke()) ++strokes;
        if (item.asFill()) ++fills;
        if (const auto* t = item.asText()) texts.push_back(t->text.content);
    }
    EXPECT_EQ(strokes, 3u);
    EXPECT_EQ(fills, 2u);
    EXPECT_EQ(texts, std::vector<std::string>{"100"});

    // The editor's updater hook is the document updater pipeline.
    DocumentUpdaters::table().revisionClouds = [](ZorvaDocument& d) {
        d.variables.mut()["REACHED"] = "1";
        return true;
    };
    ZorvaDocument plain;
    EXPECT_TRUE(editorServices().runUpdaters(plain));
    EXPECT_EQ(plain.variable("REACHED"), "1");

    // The building model is the pipeline's second step, and plans show tall
    // walls on the levels their cut plane meets.
    EXPECT_TRUE(DocumentUpdaters::table().hasBuildingModel && DocumentUpdaters::table().buildingModel);
    ZorvaDocument storeys;
    storeys.levels.mut().clear();
    for (auto [id, elevation] : {std::pair{1, 0.0}, std::pair{2, 3000.0}}) {
        Level l;
        l.id = id;
        l.elevation = elevation;
        storeys.levels.mut().push_back(l);
    }
    WallGeom wall;
    wall.end = {4000, 0};
    wall.thickness = 200;
    wall.height = 6000;
    const auto tall = storeys.addElement(wall, 1);
    const auto upper = DrawListBuilder::entries(storeys, DrawOptions::forLevel(2));
    EXPECT_TRUE(std::any_of(upper.begin(), upper.end(), [tall](const DrawEntry& e) { return e.id == tall; }));
}

}  // namespace
}  // namespace zorva
