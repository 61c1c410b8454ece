#include "engine/Geometry/GeometryServices.h"
#include "engine/Geometry/Modify.h"
#include "engine/Model/Document.h"
#include "engine/Model/Entity.h"

#include "Geometry/GeometryTesting.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace zorva {
namespace {

using GeometryTesting::expectLine;
using GeometryTesting::line;
using GeometryTesting::polyline;

// ---- join ------------------------------------------------------------------------

TEST(JoinTest, CollinearLinesBecomeOneLineWhateverTheirDirections) {
    const std::vector<Geometry> cases[] = {
        {line({0, 0}, {10, 0}), line({10, 0}, {20, 0})},
        {line({0, 0}, {10, 0}), line({20, 0}, {10, 0})},
        {line({10, 0}, {20, 0}), line({0, 0}, {10, 0})},
        {line({10, 0}, {0, 0}), line({10, 0}, {20, 0})},  // joined at the first line's start, reversed
    };
    for (const auto& inputs : cases) {
        const auto out = Modify::join(inputs);
        ASSERT_EQ(out.size(), 1u);
        const auto* l = out[0].as<LineGeom>();
        ASSERT_NE(l, nullptr);
        const bool forward = l->a.isClose({0, 0}, 1e-12);
        EXPECT_TRUE((forward ? l->b : l->a).isClose({20, 0}, 1e-12));
        EXPECT_TRUE((forward ? l->a : l->b).isClose({0, 0}, 1e-12));
    }
}

TEST(JoinTest, CornersBecomePolylinesOpenOrClosed) {
    const auto corner = Modify::join({line({0, 0}, {10, 0}), line({10, 0}, {10, 10})});
    ASSERT_EQ(corner.size(), 1u);
    const auto* open = corner[0].as<PolylineGeom>();
    ASSERT_NE(open, nullptr);
    EXPECT_FALSE(open->closed);
    EXPECT_EQ(open->width, 0);
    ASSERT_EQ(open->vertices.size(), 3u);
    for (const auto& v : open->vertices) EXPECT_EQ(v.bulge, 0);

    // Four sides in mixed directions close into one square.
    const auto square =
        Modify::join({line({0, 0}, {10, 0}), line({10, 10}, {10, 0}), line({10, 10}, {0, 10}), line({0, 0}, {0, 10})});
    ASSERT_EQ(square.size(), 1u);
    const auto* loop = square[0].as<PolylineGeom>();
    ASSERT_NE(loop, nullptr);
    EXPECT_TRUE(loop->closed);
    EXPECT_EQ(loop->vertices.size(), 4u);
    EXPECT_NEAR(std::fabs(GeometryOps::signedArea(loop->vertices)), 100, 1e-9);
}

TEST(JoinTest, ArcsOnOneCircleBecomeAnArcOrACircle) {
    const auto circle = Modify::join({ArcGeom{{1, 2}, 5, 0, kPi / 2}, ArcGeom{{1, 2}, 5, kPi / 2, kTwoPi}});
    ASSERT_EQ(circle.size(), 1u);
    ASSERT_NE(circle[0].as<CircleGeom>(), nullptr);
    EXPECT_EQ(circle[0].as<CircleGeom>()->radius, 5);

    const auto half = Modify::join({ArcGeom{{0, 0}, 5, kPi / 2, kPi}, ArcGeom{{0, 0}, 5, 0, kPi / 2}});
    ASSERT_EQ(half.size(), 1u);
    const auto* arc = half[0].as<ArcGeom>();
    ASSERT_NE(arc, nullptr);
    EXPECT_NEAR(arc->start, 0, 1e-12);
    EXPECT_NEAR(arc->end, kPi, 1e-12);

    // Meeting end to end makes the second arc run clockwise: not one arc.
    const auto folded = Modify::join({ArcGeom{{0, 0}, 5, 0, kPi / 2}, ArcGeom{{0, 0}, 5, kPi / 6, kPi / 2}});
    ASSERT_EQ(folded.size(), 1u);
    const auto* poly = folded[0].as<PolylineGeom>();
    ASSERT_NE(poly, nullptr);
    ASSERT_EQ(poly->vertices.size(), 3u);
    EXPECT_GT(poly->vertices[0].bulge, 0);
    EXPECT_LT(poly->vertices[1].bulge, 0);
}

TEST(JoinTest, UnusedInputsFollowTheJoinedResultsUnchanged) {
    const Geometry circle = CircleGeom{{50, 50}, 3};
    const Geometry loop = polyline({{{0, 0}}, {{1, 0}}, {{1, 1}}}, true);
    const Geometry lone = line({100, 100}, {110, 100});
    const Geometry degenerate = line({7, 7}, {7, 7});
    const auto out = Modify::join({circle, line({0, 0}, {10, 0}), loop, lone, line({10, 0}, {20, 0}), degenerate});
    ASSERT_EQ(out.size(), 5u);
    expectLine(out[0], {0, 0}, {20, 0});
    EXPECT_EQ(out[1], lone);
    EXPECT_EQ(out[2], circle);
    EXPECT_EQ(out[3], loop);
    EXPECT_EQ(out[4], degenerate);
}

TEST(JoinTest, ToleranceScalesWithTheExtentOfThePieces) {
    // Extent 200: ends within 2e-4 meet.
    EXPECT_EQ(Modify::join({line({0, 0}, {100, 0}), line({100.00015, 0.0001}, {200, 0})}).size(), 1u);
    EXPECT_EQ(Modify::join({line({0, 0}, {100, 0}), line({100.0003, 0}, {200, 0})}).size(), 2u);
    // Small drawings still join within 1e-6.
    EXPECT_EQ(Modify::join({line({0, 0}, {0.1, 0}), line({0.1 + 9e-7, 0}, {0.1, 0.1})}).size(), 1u);
    EXPECT_EQ(Modify::join({line({0, 0}, {0.1, 0}), line({0.1 + 2e-6, 0}, {0.1, 0.1})}).size(), 2u);
}

TEST(JoinTest, JoinedPolylineTakesTheLargestWidth) {
    const auto out = Modify::join({polyline({{{0, 0}}, {{10, 0}}}, false, 1), polyline({{{10, 0}}, {{10, 10}}}, false, 3),
                                   line({10, 10}, {0, 10})});
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].as<PolylineGeom>()->width, 3);
    // A lone open polyline whose ends meet stays exactly as given.
    const Geometry ring = polyline({{{0, 0}}, {{10, 0}}, {{10, 10}}, {{0, 0}}});
    EXPECT_EQ(Modify::join({ring}), std::vector<Geometry>{ring});
}

TEST(JoinTest, LongShuffledChainJoinsIntoOnePolyline) {
    // A zig-zag of 2,000 segments given backwards, every other one reversed:
    // the chain has to grow at its front and flip pieces all along.
    const int n = 2000;
    std::vector<Geometry> segments;
    auto at = [](int i) { return Vec2{double(i), double(i % 2)}; };
    for (int i = n - 1; i >= 0; --i)
        segments.push_back(i % 2 ? line(at(i), at(i + 1)) : line(at(i + 1), at(i)));
    const auto out = Modify::join(segments);
    ASSERT_EQ(out.size(), 1u);
    const auto* poly = out[0].as<PolylineGeom>();
    ASSERT_NE(poly, nullptr);
    ASSERT_EQ(poly->vertices.size(), std::size_t(n + 1));
    const bool forward = poly->vertices.front().p == at(0);
    for (int i = 0; i <= n; ++i) EXPECT_EQ(poly->vertices[std::size_t(i)].p, at(forward ? i : n - i));
}

TEST(JoinTest, NonFiniteInputsPassThrough) {
    const double inf = std::numeric_limits<double>::infinity();
    const Geometry wild = line({0, 0}, {inf, 0});
    const auto out = Modify::join({wild, line({0, 0}, {10, 0}), line({10, 0}, {10, 5})});
    ASSERT_EQ(out.size(), 2u);
    EXPECT_NE(out[0].as<PolylineGeom>(), nullptr);
    EXPECT_EQ(out[1], wild);
}

// ---- explode ---------------------------------------------------------------------

TEST(ExplodeTest, ClosedBulgedPolylineGivesLinesAndArcsWithItsClosingSegment) {
    ZorvaDocument doc;
    const Geometry poly = polyline({{{0, 0}, 1}, {{10, 0}}, {{10, 10}}}, true);
    const auto parts = Modify::explode(poly, doc);
    ASSERT_TRUE(parts);
    ASSERT_EQ(parts->size(), 3u);
    const auto* arc = (*parts)[0].as<ArcGeom>();
    ASSERT_NE(arc, nullptr);
    EXPECT_NEAR(arc->radius, 5, 1e-12);
    expectLine((*parts)[1], {10, 0}, {10, 10});
    expectLine((*parts)[2], {10, 10}, {0, 0});
}

TEST(ExplodeTest, ExplodedPolylinesJoinBackIntoTheSameShape) {
    ZorvaDocument doc;
    const PolylineGeom cases[] = {
        {{{{0, 0}, 0.5}, {{10, 0}}, {{10, 10}, -0.3}, {{0, 10}}}, false, 0},
        {{{{0, 0}, 0.5}, {{10, 0}}, {{10, 10}, -0.3}, {{0, 10}}}, true, 0},
    };
    for (const PolylineGeom& original : cases) {
        const auto parts = Modify::explode(Geometry(original), doc);
        ASSERT_TRUE(parts);
        const auto joined = Modify::join(*parts);
        ASSERT_EQ(joined.size(), 1u);
        const auto* back = joined[0].as<PolylineGeom>();
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(back->closed, original.closed);
        ASSERT_EQ(back->vertices.size(), original.vertices.size());
        for (std::size_t i = 0; i < original.vertices.size(); ++i) {
            EXPECT_TRUE(back->vertices[i].p.isClose(original.vertices[i].p, 1e-9));
            if (original.closed || i + 1 < original.vertices.size()) {
                EXPECT_NEAR(back->vertices[i].bulge, original.vertices[i].bulge, 1e-12);
            }
        }
    }
}

TEST(ExplodeTest, InsertPlacesItsBlockContentsAndKeepsNestedInserts) {
    ZorvaDocument doc;
    Block block;
    block.name = "B";
    block.basePoint = {1, 1};
    Entity a;
    a.geometry = line({1, 1}, {2, 1});
    Entity b;
    b.geometry = CircleGeom{{1, 1}, 1};
    Entity c;
    c.geometry = InsertGeom{"Other", {0, 0}};
    block.entities = {a, b, c};
    doc.blocks.mut()["B"] = block;
    doc.blocks.mut()["Empty"] = Block{"Empty", {}, {}, ""};

    InsertGeom insert{"B", {10, 20}};
    insert.rotation = kPi / 2;
    const auto parts = Modify::explode(Geometry(insert), doc);
    ASSERT_TRUE(parts);
    ASSERT_EQ(parts->size(), 3u);
    expectLine((*parts)[0], {10, 20}, {10, 21});
    EXPECT_EQ((*parts)[2].kind(), Geometry::Kind::insert);

    // Different x and y scales turn the circle into an ellipse.
    insert.rotation = 0;
    insert.scale = {2, 1};
    const auto stretched = Modify::explode(Geometry(insert), doc);
    ASSERT_TRUE(stretched);
    const auto* ellipse = (*stretched)[1].as<EllipseGeom>();
    ASSERT_NE(ellipse, nullptr);
    EXPECT_TRUE(ellipse->center.isClose({10, 20}, 1e-12));
    EXPECT_NEAR(ellipse->ratio, 0.5, 1e-12);

    const auto empty = Modify::explode(Geometry(InsertGeom{"Empty", {}}), doc);
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->empty());
    EXPECT_FALSE(Modify::explode(Geometry(InsertGeom{"Missing", {}}), doc));
}

TEST(ExplodeTest, TableGivesItsGridAndOneTextPerFilledCell) {
    ZorvaDocument doc;
    TableGeom table;
    table.origin = {0, 10};
    table.columnWidths = {2, 3, 4};
    table.rowHeight = 1.5;
    table.textHeight = 0.5;
    table.cells = {{"a", "", "c", "beyond the last column"}, {"", "e"}};
    const auto parts = Modify::explode(Geometry(table), doc);
    ASSERT_TRUE(parts);
    int horizontal = 0, vertical = 0;
    std::vector<TextGeom> texts;
    for (const Geometry& g : *parts) {
        if (const auto* l = g.as<LineGeom>()) (l->a.y == l->b.y ? horizontal : vertical) += 1;
        if (const auto* t = g.as<TextGeom>()) texts.push_back(*t);
    }
    EXPECT_EQ(horizontal, 3);
    EXPECT_EQ(vertical, 4);
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_EQ(texts[0].content, "a");
    EXPECT_TRUE(texts[0].position.isClose({1, 9.25}, 1e-12));
    EXPECT_EQ(texts[2].content, "e");
    EXPECT_TRUE(texts[2].position.isClose({3.5, 7.75}, 1e-12));
    EXPECT_EQ(texts[2].halign, HAlign::center);
    EXPECT_EQ(texts[2].valign, VAlign::middle);
    EXPECT_EQ(texts[2].style, "Standard");
}

TEST(ExplodeTest, LeaderGivesSegmentsAndItsNoteBesideTheLastPoint) {
    ZorvaDocument doc;
    const struct {
        std::vector<Vec2> points;
        std::size_t lines;
        Vec2 textAt;
        HAlign align;
    } cases[] = {
        {{{0, 0}, {5, 5}, {5, 5}, {10, 5}}, 2, {11, 5}, HAlign::left},  // repeated point skipped
        {{{10, 0}, {5, 5}}, 1, {4, 5}, HAlign::right},                  // running leftwards
        {{{3, 3}}, 0, {4, 3}, HAlign::left},                            // one point runs rightwards
    };
    for (const auto& c : cases) {
        const auto parts = Modify::explode(Geometry(LeaderGeom{c.points, "NOTE", 2}), doc);
        ASSERT_TRUE(parts);
        ASSERT_EQ(parts->size(), c.lines + 1);
        const auto* text = parts->back().as<TextGeom>();
        ASSERT_NE(text, nullptr);
        EXPECT_TRUE(text->position.isClose(c.textAt, 1e-12));
        EXPECT_EQ(text->halign, c.align);
        EXPECT_EQ(text->height, 2);
    }
    const auto silent = Modify::explode(Geometry(LeaderGeom{{{0, 0}, {1, 1}}, "", 2}), doc);
    ASSERT_TRUE(silent);
    EXPECT_EQ(silent->size(), 1u);
}

TEST(ExplodeTest, HatchGivesItsUsableLoopsAsClosedPolylines) {
    ZorvaDocument doc;
    HatchGeom hatch;
    hatch.loops = {{{{0, 0}, 0.2}, {{4, 0}}, {{4, 4}}}, {{{9, 9}}}};
    const auto parts = Modify::explode(Geometry(hatch), doc);
    ASSERT_TRUE(parts);
    ASSERT_EQ(parts->size(), 1u);
    const auto* loop = (*parts)[0].as<PolylineGeom>();
    ASSERT_NE(loop, nullptr);
    EXPECT_TRUE(loop->closed);
    EXPECT_EQ(loop->vertices, hatch.loops[0]);

    hatch.loops = {{{{9, 9}}}};
    const auto none = Modify::explode(Geometry(hatch), doc);
    ASSERT_TRUE(none);
    EXPECT_TRUE(none->empty());
}

// Installs a dimension renderer for one test and puts the old one back.
struct DimensionHook {
    std::function<DimensionPrimitives(const DimensionGeom&, const DimStyle&)> saved =
        GeometryServices::hooks().dimensionPrimitives;
    explicit DimensionHook(std::function<DimensionPrimitives(const DimensionGeom&, const DimStyle&)> hook) {
        GeometryServices::hooks().dimensionPrimitives = std::move(hook);
    }
    ~DimensionHook() { GeometryServices::hooks().dimensionPrimitives = saved; }
};

TEST(ExplodeTest, DimensionGivesItsDrawnLinesArrowsAndText) {
    ZorvaDocument doc;
    std::string styleSeen;
    DimensionHook hook([&](const DimensionGeom&, const DimStyle& style) {
        styleSeen = style.name;
        DimensionPrimitives drawn;
        drawn.lines = {{{0, 0}, {10, 0}}, {{0, 1}, {5, 1}, {10, 1}}, {{3, 3}}};
        drawn.arrows = {{{0, 0}, {1, 1}}, {{0, 0}, {2, 0.5}, {2, -0.5}}};
        TextGeom text;
        text.content = "10";
        drawn.text = text;
        return drawn;
    });
    DimensionGeom dim;
    dim.points = {{0, 0}, {10, 0}, {5, 2}};
    dim.style = "NoSuchStyle";
    const auto parts = Modify::explode(Geometry(dim), doc);
    ASSERT_TRUE(parts);
    ASSERT_EQ(parts->size(), 5u);
    EXPECT_EQ((*parts)[0].kind(), Geometry::Kind::line);
    EXPECT_EQ((*parts)[1].as<PolylineGeom>()->vertices.size(), 3u);
    EXPECT_EQ((*parts)[2].kind(), Geometry::Kind::line);
    const auto* fill = (*parts)[3].as<HatchGeom>();
    ASSERT_NE(fill, nullptr);
    EXPECT_EQ(fill->pattern, "SOLID");
    EXPECT_FALSE(fill->fill);
    EXPECT_EQ((*parts)[4].as<TextGeom>()->content, "10");
    EXPECT_EQ(styleSeen, doc.dimStyle().name);  // an unknown style falls back to the current one
}

TEST(ExplodeTest, SimpleKindsCannotBeExploded) {
    ZorvaDocument doc;
    SplineGeom spline;
    spline.fitPoints = {{0, 0}, {1, 1}, {2, 0}};
    const Geometry cases[] = {Geometry(Vec2{1, 1}), line({0, 0}, {1, 0}), Geometry(CircleGeom{{0, 0}, 1}),
                              Geometry(TextGeom{}), Geometry(spline), Geometry(ArcGeom{{0, 0}, 1, 0, 1})};
    for (const Geometry& g : cases) EXPECT_FALSE(Modify::explode(g, doc)) << g.typeName();
    // A polyline without a path (all its vertices in one place) gives nothing.
    EXPECT_FALSE(Modify::explode(polyline({{{1, 1}}, {{1, 1}}}), doc));
}

}  // namespace
}  // namespace zorva
