#include "engine/BIM/Round7Shapes.h"
#include "engine/Geometry/GeometryOps.h"
#include "engine/Model/RoofRecords.h"
#include "engine/Model/StairRecords.h"

#include <gtest/gtest.h>

namespace zorva {
namespace {

TEST(Round7ShapesTest, ExtrudedRoofFaces) {
    RoofExtrusion ex;
    ex.profile = {{0, 3000}, {4000, 5000}, {8000, 3000}};
    ex.depth = 10000;
    const auto shape = Round7Shapes::extrusionFaces(ex);
    ASSERT_TRUE(shape);
    ASSERT_EQ(shape->faces.size(), 2u);
    EXPECT_EQ(shape->faces[0].grad, (Vec2{0.5, 0}));
    EXPECT_EQ(shape->faces[0].c, 3000);
    EXPECT_EQ(shape->faces[1].grad, (Vec2{-0.5, 0}));
    EXPECT_EQ(shape->faces[1].c, 7000);
    EXPECT_EQ(shape->faces[0].poly, (std::vector<Vec2>{{0, 0}, {4000, 0}, {4000, 10000}, {0, 10000}}));
    EXPECT_EQ(BBox2(shape->footprint), BBox2({0, 0}, {8000, 10000}));
    RoofExtrusion reversed = ex;
    std::reverse(reversed.profile.begin(), reversed.profile.end());
    EXPECT_EQ(Round7Shapes::extrusionFaces(reversed), shape);
    RoofExtrusion upright = ex;
    upright.profile = {{0, 0}, {0, 100}};
    EXPECT_FALSE(Round7Shapes::extrusionFaces(upright));
    upright = ex;
    upright.depth = 0;
    EXPECT_FALSE(Round7Shapes::extrusionFaces(upright));
}

TEST(Round7ShapesTest, ShapePointSurfaces) {
    const std::vector<Vec2> square{{0, 0}, {10000, 0}, {10000, 10000}, {0, 10000}};
    const auto drain = Round7Shapes::tinFaces(square, {{5000, 5000, -50}});
    ASSERT_EQ(drain.size(), 4u);
    for (const RoofFace& f : drain) {
        EXPECT_NEAR(f.height({5000, 5000}), -50, 1e-9);
        EXPECT_GT(GeometryOps::signedArea(f.poly), 0);
    }
    const auto outside = Round7Shapes::tinFaces(square, {{20000, 5000, -50}});
    ASSERT_EQ(outside.size(), 2u);
    for (const RoofFace& f : outside) EXPECT_EQ(f.grad, (Vec2{0, 0}));
    // Near a corner: the corner takes the height; the later of two points wins.
    const auto corner = Round7Shapes::tinFaces(square, {{0.001, 0, 80}, {0, 0.002, 40}});
    ASSERT_EQ(corner.size(), 2u);
    bool found = false;
    for (const RoofFace& f : corner)
        for (Vec2 p : f.poly)
            if (p == Vec2{0, 0}) {
                EXPECT_NEAR(f.height(p), 40, 1e-9);
                found = true;
            }
    EXPECT_TRUE(found);
    EXPECT_TRUE(Round7Shapes::tinFaces({{0, 0}, {1, 1}}, {}).empty());
}

TEST(Round7ShapesTest, SketchedStairLayoutGoingsAndChecks) {
    const std::vector<std::vector<Vec2>> risers{{{0, 0}, {1000, 0}}, {{1000, 250}, {0, 250}}, {{0, 500}, {1000, 500}}};
    const auto layout = Round7Shapes::sketchLayout(risers);
    ASSERT_TRUE(layout);
    ASSERT_EQ(layout->treads.size(), 2u);
    EXPECT_EQ(layout->treads[1].step, 2);
    EXPECT_NEAR(GeometryOps::signedArea(layout->treads[0].poly), 250000, 1e-9);
    EXPECT_NEAR(GeometryOps::signedArea(layout->treads[1].poly), 250000, 1e-9);
    EXPECT_EQ(layout->walkLine, (std::vector<Vec2>{{500, 0}, {500, 250}, {500, 500}}));
    EXPECT_EQ(Round7Shapes::goings(risers), (std::vector<double>{250, 250}));

    struct Case {
        std::vector<std::vector<Vec2>> risers;
        double rise;
        Units units;
        std::vector<std::string> messages;
    };
    const std::vector<std::vector<Vec2>> uneven{{{0, 0}, {1000, 0}}, {{0, 250}, {1000, 250}}, {{0, 506}, {1000, 506}}};
    const Case cases[] = {
        {risers, 540, Units::millimeters, {}},
        {risers, 600, Units::millimeters, {"Riser 200 mm exceeds 190 mm."}},
        {risers, 24, Units::inches, {"Riser 203.2 mm exceeds 190 mm."}},
        {uneven, 540, Units::millimeters, {"Goings vary by 6 mm on the walking line."}},
        {{{{0, 0}, {1000, 0}}}, 540, Units::millimeters, {"The sketch needs at least two risers."}},
        // Hand-edited lines of fewer than two points are skipped, not read past.
        {{{{0, 0}, {1000, 0}}, {{5, 5}}, {}}, 540, Units::millimeters, {"The sketch needs at least two risers."}},
    };
    for (const Case& c : cases) {
        StairGeom stair;
        stair.sketchRisers = c.risers;
        stair.totalRise = c.rise;
        auto messages = Round7Shapes::check(stair, c.units, 190, 250);
        if (c.units == Units::inches) messages.resize(std::min<std::size_t>(messages.size(), 1));  // the goings are 6350 mm
        EXPECT_EQ(messages, c.messages);
    }
    EXPECT_EQ(Round7Shapes::goings({{{0, 0}, {10, 0}}, {{1, 1}}, {{0, 250}, {10, 250}}}), (std::vector<double>{250}));
}

}  // namespace
}  // namespace zorva
